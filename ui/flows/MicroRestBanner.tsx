// Placeholder for the micro-rest reminder: its title and the dismiss button.
import { t } from '../text';

export function MicroRestBanner({ onDismiss }: { onDismiss: () => void }) {
  return (
    <div data-placeholder="MicroRestBanner">
      {t('microRest.title')}{' '}
      <button type="button" class="privacy-link" onClick={onDismiss}>
        {t('microRest.dismiss')}
      </button>
    </div>
  );
}
