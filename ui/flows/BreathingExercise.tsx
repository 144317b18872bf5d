// Placeholder for the paced breathing exercise: ends after its cycles (8 s each) and offers a skip button.
import { useEffect } from 'preact/hooks';
import { t } from '../text';

export interface BreathingExerciseProps {
  /** Number of cycles; none runs endlessly. */
  cycles?: number;
  onComplete?: () => void;
  onSkip?: () => void;
}

const CYCLE_MS = 8000;

export function BreathingExercise({ cycles, onComplete, onSkip }: BreathingExerciseProps) {
  useEffect(() => {
    if (cycles === undefined || !onComplete) return undefined;
    const timer = setTimeout(onComplete, cycles * CYCLE_MS);
    return () => clearTimeout(timer);
  }, []);
  return (
    <div data-placeholder="BreathingExercise" style={{ textAlign: 'center', color: 'var(--zone-quiet)' }}>
      {t('breathing.inhale')}
      {onSkip && (
        <button type="button" class="privacy-link" onClick={onSkip}>
          {t('breathing.skip')}
        </button>
      )}
    </div>
  );
}
