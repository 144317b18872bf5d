// Placeholder for the session summary overlay: its title and a close button.
import { t } from '../text';

export function SessionSummary({ onClose }: { onClose: () => void }) {
  return (
    <div data-placeholder="SessionSummary" style={overlay}>
      <h2>{t('summary.title')}</h2>
      <button type="button" class="btn btn-start" onClick={onClose}>
        {t('summary.done')}
      </button>
    </div>
  );
}

export const overlay = {
  position: 'fixed',
  inset: '0',
  zIndex: 100,
  display: 'flex',
  flexDirection: 'column',
  alignItems: 'center',
  justifyContent: 'center',
  gap: '16px',
  background: '#000000d9',
} as const;
