// The live meter: opens the microphone, reads one A-weighted level per display frame into the store
// and ticks the session clock once a second.
import type { StoreApi } from 'zustand/vanilla';
import { computeLevel, ExponentialSmoother } from './level';
import { sessionStore, type SessionStore } from './store';

export const FFT_SIZE = 256;
export const ANALYSER_SMOOTHING = 0.65;
export const TICK_MS = 1000;
export const SMOOTHER_ALPHA = 0.3;

/** The capture request: the exact device asked for, or the system default for "default" or "". */
export function captureConstraints(deviceId: string): MediaStreamConstraints {
  const audio: MediaTrackConstraints | true =
    deviceId && deviceId !== 'default' ? { deviceId: { exact: deviceId } } : true;
  return { audio, video: false };
}

/** Opens the microphone; rejects with the platform's error (permission, no device, unknown id). */
export function openCapture(deviceId: string): Promise<MediaStream> {
  return navigator.mediaDevices.getUserMedia(captureConstraints(deviceId));
}

/** An analyser with the meter's settings; the calibration wizard uses the same one. */
export function createAnalyser(context: BaseAudioContext): AnalyserNode {
  const analyser = context.createAnalyser();
  analyser.fftSize = FFT_SIZE;
  analyser.smoothingTimeConstant = ANALYSER_SMOOTHING;
  return analyser;
}

/** Stops every track of a stream and closes its context; never throws. */
export function releaseCapture(stream: MediaStream | null, context: AudioContext | null): void {
  if (stream) for (const track of stream.getTracks()) track.stop();
  if (context) context.close().catch(() => undefined);
}

/** The level meter of the main window: idle → running ⇄ paused → idle. */
export class LevelMeter {
  readonly smoother = new ExponentialSmoother(SMOOTHER_ALPHA);
  private stream: MediaStream | null = null;
  private context: AudioContext | null = null;
  private analyser: AnalyserNode | null = null;
  private source: MediaStreamAudioSourceNode | null = null;
  private buffer = new Uint8Array(0);
  private sampleRate = 0;
  private frameRequest = 0;
  private tickTimer: ReturnType<typeof setInterval> | undefined;
  // Bumped by stop so a start still waiting for the microphone knows it was called off.
  private generation = 0;

  constructor(private readonly store: StoreApi<SessionStore> = sessionStore) {}

  /**
   * Opens the device ("default" or "" for the system default) and starts metering. Rejects with the
   * capture error and leaves everything as it was when the microphone cannot be opened.
   */
  async start(deviceId: string): Promise<void> {
    const generation = ++this.generation;
    const stream = await openCapture(deviceId);
    let context: AudioContext | null = null;
    try {
      context = new AudioContext();
      if (context.state === 'suspended') await context.resume();
      if (generation !== this.generation) {
        // stop (or a newer start) came while we waited: this capture is no longer wanted.
        releaseCapture(stream, context);
        return;
      }
      const analyser = createAnalyser(context);
      const source = context.createMediaStreamSource(stream);
      source.connect(analyser);
      // A second start while running replaces the old capture instead of leaking it.
      this.stopLoop();
      this.release();
      this.stream = stream;
      this.context = context;
      this.analyser = analyser;
      this.source = source;
    } catch (error) {
      releaseCapture(stream, context);
      throw error;
    }
    const s = this.store.getState();
    s.setActive(true);
    this.smoother.reset();
    this.startLoop();
  }

  /** Ends metering and releases the microphone; counters stay for the summary. */
  stop(): void {
    this.generation++;
    this.stopLoop();
    this.release();
    const s = this.store.getState();
    s.setActive(false);
    s.setLevel(0);
  }

  /** Stops metering and the session clock but keeps the microphone open. */
  pause(): void {
    this.stopLoop();
    const s = this.store.getState();
    s.setPaused(true);
    s.setLevel(0);
  }

  /** Restarts metering after pause; the smoother keeps the pre-pause average. */
  resume(): void {
    this.store.getState().setPaused(false);
    this.startLoop();
  }

  private startLoop(): void {
    const analyser = this.analyser;
    if (!this.context || !analyser) return;
    this.stopLoop(); // never two loops at once
    this.tickTimer = setInterval(() => this.store.getState().incrementSessionTime(), TICK_MS);
    this.sampleRate = this.context.sampleRate;
    this.buffer = new Uint8Array(analyser.frequencyBinCount);
    this.frameRequest = requestAnimationFrame(this.onFrame);
  }

  private stopLoop(): void {
    if (this.frameRequest) cancelAnimationFrame(this.frameRequest);
    this.frameRequest = 0;
    if (this.tickTimer !== undefined) clearInterval(this.tickTimer);
    this.tickTimer = undefined;
  }

  private release(): void {
    this.source?.disconnect();
    releaseCapture(this.stream, this.context);
    this.stream = null;
    this.context = null;
    this.analyser = null;
    this.source = null;
  }

  // Created once so the per-frame path allocates nothing but the store's history array.
  private readonly onFrame = (): void => {
    const analyser = this.analyser;
    if (!analyser) return;
    analyser.getByteFrequencyData(this.buffer);
    const level = this.smoother.update(computeLevel(this.buffer, this.sampleRate));
    this.store.getState().setLevel(level);
    this.frameRequest = requestAnimationFrame(this.onFrame);
  };
}
