// Placeholder for the privacy dialog: its title and a close button over the window.
import { t } from '../text';
import { overlay } from './SessionSummary';

export function PrivacyDialog({ onClose }: { onClose: () => void }) {
  return (
    <div data-placeholder="PrivacyDialog" style={{ ...overlay, zIndex: 200 }}>
      <h2>{t('privacy.title')}</h2>
      <button type="button" class="btn btn-mini" onClick={onClose}>
        {t('privacy.close')}
      </button>
    </div>
  );
}
