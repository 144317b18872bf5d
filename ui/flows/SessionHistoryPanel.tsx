// Placeholder for the session history panel.
import { t } from '../text';

export function SessionHistoryPanel() {
  return (
    <div data-placeholder="SessionHistoryPanel" style={{ color: 'var(--text-muted)', fontSize: '12px' }}>
      {t('history.title')}
    </div>
  );
}
