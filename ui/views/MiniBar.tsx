// Placeholder for the mini-mode bar: session buttons and a click-to-expand area.
import { sessionStore, useSession } from '../engine';
import { t } from '../text';
import { invokeCommand } from './invokeCommand';

export interface MiniBarProps {
  onStart: () => void;
  onStop: () => void;
  onPause: () => void;
  onResume: () => void;
}

function expand() {
  sessionStore.getState().toggleMiniMode();
  void invokeCommand('set_mini_mode', { active: false });
}

export function MiniBar({ onStart, onStop, onPause, onResume }: MiniBarProps) {
  const isActive = useSession((s) => s.isActive);
  const isPaused = useSession((s) => s.isPaused);
  const session = isActive ? (isPaused ? onResume : onPause) : onStart;
  return (
    <div data-placeholder="MiniBar" style={{ display: 'flex', gap: '4px', height: '44px' }}>
      <button type="button" onClick={session}>
        {isActive ? (isPaused ? t('app.resume') : t('app.pause')) : t('app.start')}
      </button>
      {isActive && (
        <button type="button" onClick={onStop}>
          {t('app.stop')}
        </button>
      )}
      <button type="button" title={t('app.expandTooltip')} style={{ flex: 1 }} onClick={expand}>
        {t('app.title')}
      </button>
    </div>
  );
}
