// The update notice: the first row of the main view while a newer version is offered, with "Update"
// (install and restart) and "×" (hide for the rest of this run); and the notice of an update that was
// rolled back because it did not start.
import { useText } from '../text';
import { installUpdate } from '../host/updates';

function DismissButton({ onDismiss }: { onDismiss: () => void }) {
  const { t } = useText();
  return (
    <button
      type="button"
      class="update-dismiss"
      title={t('app.updateDismiss')}
      aria-label={t('app.updateDismiss')}
      onClick={onDismiss}
    >
      ×
    </button>
  );
}

export interface UpdateNoticeProps {
  version: string;
  onDismiss: () => void;
}

export function UpdateNotice({ version, onDismiss }: UpdateNoticeProps) {
  const { t } = useText();
  return (
    <div class="update-banner">
      <span>{t('app.updateAvailable', { version })}</span>
      <button type="button" class="update-btn" onClick={() => void installUpdate()}>
        {t('app.updateNow')}
      </button>
      <DismissButton onDismiss={onDismiss} />
    </div>
  );
}

export interface RolledBackNoticeProps {
  version: string;
  onDismiss: () => void;
}

/** Says that an update did not start and the previous version was put back; "×" hides it. */
export function RolledBackNotice({ version, onDismiss }: RolledBackNoticeProps) {
  const { t } = useText();
  return (
    <div class="update-banner update-rolled-back" role="status">
      <span>{t('app.updateRolledBack', { version })}</span>
      <DismissButton onDismiss={onDismiss} />
    </div>
  );
}
