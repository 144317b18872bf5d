// The wizard's listening run: ten seconds on a capture of its own, sampling levels at the meter's pace, and
// the limit the kept samples suggest.
import {
  computeLevel,
  createAnalyser,
  LevelCadence,
  now,
  openCapture,
  releaseCapture,
  roundHalfUp,
  sessionStore,
  suggestThreshold,
} from '../engine';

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
  fail(): void;
}

/**
 * One listening run at a time on a capture of its own. `release` stops whatever is held — frame loop, timer,
 * tracks, context — and calls off a run still waiting for the microphone, which then closes what it gets.
 */
export function createListener(events: ListenerEvents): Listener {
  let run = 0;
  let stream: MediaStream | null = null;
  let context: AudioContext | null = null;
  let frame = 0;
  let timer: ReturnType<typeof setInterval> | undefined;

  const release = () => {
    run++;
    if (frame) cancelAnimationFrame(frame);
    frame = 0;
    if (timer !== undefined) clearInterval(timer);
    timer = undefined;
    releaseCapture(stream, context);
    stream = null;
    context = null;
  };

  const start = async () => {
    release();
    const mine = run;
    let openedStream: MediaStream | null = null;
    let openedContext: AudioContext | null = null;
    let analyser: AnalyserNode;
    try {
      openedStream = await openCapture(sessionStore.getState().selectedMic);
      if (mine !== run) return releaseCapture(openedStream, null);
      openedContext = new AudioContext();
      if (openedContext.state === 'suspended') await openedContext.resume();
      if (mine !== run) return releaseCapture(openedStream, openedContext);
      analyser = createAnalyser(openedContext);
      openedContext.createMediaStreamSource(openedStream).connect(analyser);
    } catch {
      releaseCapture(openedStream, openedContext);
      if (mine === run) events.fail();
      return;
    }
    stream = openedStream;
    context = openedContext;
    const sampleRate = openedContext.sampleRate;
    const bytes = new Uint8Array(analyser.frequencyBinCount);
    const samples: number[] = [];
    // The meter's pace, so the limit it suggests fits the levels the meter will show.
    const cadence = new LevelCadence();
    const onFrame = () => {
      frame = requestAnimationFrame(onFrame);
      if (!cadence.take(now())) return;
      analyser.getByteFrequencyData(bytes);
      const level = computeLevel(bytes, sampleRate);
      events.setLevel(level);
      if (level > SAMPLE_FLOOR) samples.push(level);
    };
    frame = requestAnimationFrame(onFrame);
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
