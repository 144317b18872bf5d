// The wizard's listening run: ten seconds on a capture of its own, sampling levels at the meter's pace, and
// the limit the kept samples suggest.
import { roundHalfUp, sessionStore, suggestThreshold } from '../engine';
import { CaptureError, openHostCapture, type CaptureEndReason, type HostCapture } from '../host/capture';

export const LISTEN_SECONDS = 10;
const SAMPLE_FLOOR = 5;
export const FALLBACK_LIMIT = 70;

export interface CalibrationResult {
  averageLevel: number;
  suggestedLimit: number;
}

/** The result of the kept samples: their mean (halves up) and the suggested limit; 0 and 70 when none were kept. */
export function calibrationResult(samples: readonly number[]): CalibrationResult {
  if (samples.length === 0) return { averageLevel: 0, suggestedLimit: FALLBACK_LIMIT };
  let sum = 0;
  for (const v of samples) sum += v;
  return { averageLevel: roundHalfUp(sum / samples.length), suggestedLimit: suggestThreshold(samples) };
}

interface Listener {
  start(): void;
  release(): void;
}

interface ListenerEvents {
  setLevel(level: number): void;
  setSecondsLeft(seconds: number): void;
  finish(result: CalibrationResult): void;
  /** The microphone could not be opened, or went away while listening. */
  fail(reason: CaptureEndReason): void;
}

/**
 * One listening run at a time on a capture of its own. `release` stops whatever is held (timer, capture)
 * and calls off a run still waiting for the microphone, which then closes what it gets.
 */
export function createListener(events: ListenerEvents): Listener {
  let run = 0;
  let capture: HostCapture | null = null;
  let timer: ReturnType<typeof setInterval> | undefined;

  const release = () => {
    run++;
    if (timer !== undefined) clearInterval(timer);
    timer = undefined;
    capture?.close();
    capture = null;
  };

  const start = async () => {
    release();
    const mine = run;
    const samples: number[] = [];
    let opened: HostCapture;
    try {
      // The raw reads, without the meter's smoothing: the limit is set from the voice itself.
      opened = await openHostCapture(sessionStore.getState().selectedMic, {
        levels(reads) {
          if (mine !== run) return;
          for (const [level] of reads) {
            events.setLevel(level);
            if (level > SAMPLE_FLOOR) samples.push(level);
          }
        },
        ended(reason) {
          if (mine !== run) return;
          release();
          events.fail(reason);
        },
      });
    } catch (error) {
      if (mine === run) events.fail(error instanceof CaptureError ? error.reason : 'failed');
      return;
    }
    if (mine !== run) return opened.close();
    capture = opened;
    // Started only now, so the ten seconds never include the wait for the microphone.
    let secondsLeft = LISTEN_SECONDS;
    timer = setInterval(() => {
      secondsLeft--;
      if (secondsLeft > 0) return events.setSecondsLeft(secondsLeft);
      release();
      events.finish(calibrationResult(samples));
    }, 1000);
  };

  return { start: () => void start(), release };
}
