// Placeholder for the CSV export button.
import { t } from '../text';

export function ExportButton() {
  return (
    <button type="button" class="privacy-link" data-placeholder="ExportButton">
      {t('export.csv')}
    </button>
  );
}
