// Placeholder for the settings dialog: its title and a close button over the window.
import { t } from '../text';
import { overlay } from './SessionSummary';

export function SettingsDialog({ onClose }: { onClose: () => void }) {
  return (
    <div data-placeholder="SettingsDialog" style={{ ...overlay, zIndex: 200 }}>
      <h2>{t('settings.title')}</h2>
      <button type="button" class="btn btn-mini" onClick={onClose}>
        ×
      </button>
    </div>
  );
}
