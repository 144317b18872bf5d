// Paced breathing, four seconds in and four out, drawn as a disc growing and shrinking inside a progress ring.
import { useEffect, useRef, useState } from 'preact/hooks';
import { now } from '../engine';
import s from '../styles/BreathingExercise.module.css';
import { zoneRgba } from '../styles/palette';
import { useText } from '../text';

export interface BreathingExerciseProps {
  /** Number of in-and-out cycles; 0 (the default) runs endlessly, with no counter and no completion. */
  cycles?: number;
  /** Called once when the cycles have passed. */
  onComplete?: () => void;
  /** When given, a "Skip" button is shown and calls it. */
  onSkip?: () => void;
}

export const INHALE_MS = 4000;
export const EXHALE_MS = 4000;
export const CYCLE_MS = INHALE_MS + EXHALE_MS;
export const RING_RADIUS = 26;
export const RING_CIRCUMFERENCE = 2 * Math.PI * RING_RADIUS;

export type BreathPhase = 'inhale' | 'exhale';

/** Where the exercise stands `elapsed` ms after its start: the cycles passed, the phase and its progress 0..1. */
function breathAt(elapsed: number): { cycles: number; phase: BreathPhase; progress: number } {
  const t = Math.max(0, elapsed);
  const r = t % CYCLE_MS;
  const cycles = Math.floor(t / CYCLE_MS);
  return r < INHALE_MS
    ? { cycles, phase: 'inhale', progress: r / INHALE_MS }
    : { cycles, phase: 'exhale', progress: (r - INHALE_MS) / EXHALE_MS };
}

/** The disc's scale and the ring's dash offset for a phase and its progress. */
function breathDrawing(phase: BreathPhase, p: number): { scale: number; dashOffset: number } {
  return phase === 'inhale'
    ? { scale: 0.5 + 0.5 * p, dashOffset: RING_CIRCUMFERENCE * (1 - p) }
    : { scale: 1 - 0.5 * p, dashOffset: RING_CIRCUMFERENCE * p };
}

export function BreathingExercise({ cycles = 0, onComplete, onSkip }: BreathingExerciseProps) {
  const { t } = useText();
  const [phase, setPhase] = useState<BreathPhase>('inhale');
  const [completed, setCompleted] = useState(0);
  const disc = useRef<HTMLDivElement>(null);
  const arc = useRef<SVGCircleElement>(null);
  // What the last frame drew, so a re-render for a new phase or count writes the same values back.
  const drawn = useRef(breathDrawing('inhale', 0));

  useEffect(() => {
    const start = now();
    let done = 0;
    let reported = false;
    let request = 0;
    setPhase('inhale');
    setCompleted(0);
    const draw = (ph: BreathPhase, p: number) => {
      drawn.current = breathDrawing(ph, p);
      // Per frame only the two drawn values change; writing them directly keeps the frames out of the renderer.
      if (disc.current) disc.current.style.transform = `scale(${drawn.current.scale})`;
      if (arc.current) arc.current.setAttribute('stroke-dashoffset', String(drawn.current.dashOffset));
    };
    draw('inhale', 0);
    const frame = () => {
      // Wall-clock time, so frames that stopped while the window was hidden are caught up at once.
      const at = breathAt(now() - start);
      if (at.cycles > done) {
        done = at.cycles;
        setCompleted(done);
        if (cycles > 0 && done >= cycles) {
          if (!reported) {
            reported = true;
            onComplete?.();
          }
          return;
        }
      }
      setPhase(at.phase);
      draw(at.phase, at.progress);
      request = requestAnimationFrame(frame);
    };
    request = requestAnimationFrame(frame);
    return () => cancelAnimationFrame(request);
  }, [cycles, onComplete]);

  const { scale, dashOffset } = drawn.current;
  const remaining = Math.max(0, cycles - completed);
  return (
    <div class={s.container}>
      <div class={s.visual}>
        <svg class={s.ring} viewBox="0 0 64 64" aria-hidden="true">
          <circle cx="32" cy="32" r={RING_RADIUS} fill="none" stroke={zoneRgba('QUIET', 0.12)} stroke-width="4" />
          <circle
            ref={arc}
            cx="32"
            cy="32"
            r={RING_RADIUS}
            fill="none"
            stroke={zoneRgba('QUIET', 0.6)}
            stroke-width="4"
            stroke-linecap="round"
            stroke-dasharray={String(RING_CIRCUMFERENCE)}
            stroke-dashoffset={String(dashOffset)}
            transform="rotate(-90 32 32)"
          />
        </svg>
        <div ref={disc} class={s.circle} style={{ transform: `scale(${scale})` }} />
      </div>
      <div class={s.textGroup}>
        <span class={s.label}>{phase === 'inhale' ? t('breathing.inhale') : t('breathing.exhale')}</span>
        <span class={s.hint}>{t('breathing.hint')}</span>
        {cycles > 0 && <span class={s.counter}>{t('breathing.cyclesLeft', { count: remaining })}</span>}
      </div>
      {onSkip && (
        <button type="button" class={s.skipBtn} onClick={onSkip}>
          {t('breathing.skip')}
        </button>
      )}
    </div>
  );
}
