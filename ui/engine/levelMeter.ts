// The live meter: opens the microphone, reads A-weighted levels into the store 60 times a second on the
// display-frame clock and ticks the session clock once a second.
import type { StoreApi } from 'zustand/vanilla';
import { now } from './clock';
import { computeLevel, ExponentialSmoother } from './level';
import { LevelCadence, LEVEL_PERIOD_MS } from './levelCadence';
import { renamedMicId } from './micChoice';
import { sessionStore, type SessionStore } from './store';

export const FFT_SIZE = 256;
export const ANALYSER_SMOOTHING = 0.65;
export const TICK_MS = 1000;
export const SMOOTHER_ALPHA = 0.3;
/** The timer's pace when no display frames come (hidden or covered window): the frames' level cadence. */
export const FALLBACK_FRAME_MS = LEVEL_PERIOD_MS;
/** Frames count as stopped once none has come for this long (three missed refreshes). */
export const FRAMES_STOPPED_MS = 3 * FALLBACK_FRAME_MS;
/** How often a window that gets frames checks that they still come. */
export const FRAME_WATCH_MS = 100;
/** How often a running capture of a chosen device checks that the device is still there. */
export const DEVICE_CHECK_MS = 2000;
/** Seconds a late tick may make up at once; a longer gap is a clock jump or a sleeping machine. */
export const MAX_CATCH_UP_TICKS = 60;

/**
 * The capture request: the exact device asked for, or the system default for "default" or "". Automatic
 * gain control is asked off, since it pulls every loud passage back down within a second and so hides
 * exactly what is measured; echo cancellation and noise suppression stay at the platform's defaults (they
 * keep game audio and fan noise out of the level).
 */
export function captureConstraints(deviceId: string): MediaStreamConstraints {
  const audio: MediaTrackConstraints = { autoGainControl: false };
  if (deviceId && deviceId !== 'default') audio.deviceId = { exact: deviceId };
  return { audio, video: false };
}

/**
 * Opens the microphone; rejects with the platform's error (permission, no device, unknown id). A saved id
 * the platform no longer knows is looked up once more by the chosen device's name.
 */
export async function openCapture(deviceId: string): Promise<MediaStream> {
  const media = navigator.mediaDevices;
  try {
    return await media.getUserMedia(captureConstraints(deviceId));
  } catch (error) {
    let inputs: MediaDeviceInfo[] = [];
    try {
      inputs = (await media.enumerateDevices()).filter((d) => d.kind === 'audioinput');
    } catch {
      // No list: the first error stands.
    }
    const renamed = renamedMicId(deviceId, inputs);
    if (renamed === undefined) throw error;
    return media.getUserMedia(captureConstraints(renamed));
  }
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
  // Frames and the hidden-window timer take their levels on this one schedule.
  private readonly cadence = new LevelCadence();
  private stream: MediaStream | null = null;
  private context: AudioContext | null = null;
  private analyser: AnalyserNode | null = null;
  private source: MediaStreamAudioSourceNode | null = null;
  private buffer = new Uint8Array(0);
  private sampleRate = 0;
  private frameRequest = 0;
  private tickTimer: ReturnType<typeof setTimeout> | undefined;
  // The tick counts whole seconds from the loop's start, so a late timer catches up instead of losing time.
  private loopStartedAt = 0;
  private ticksCounted = 0;
  // A hidden window gets no display frames: this timer meters instead until frames come back. While
  // frames come it only checks now and then that they still do, so it does not wake the page every frame.
  private fallbackTimer: ReturnType<typeof setInterval> | undefined;
  private fallbackMetering = false;
  private lastFrameAt = 0;
  // Bumped by stop so a start still waiting for the microphone knows it was called off.
  private generation = 0;
  private onCaptureLost: (() => void) | undefined;
  // The platform does not always end the track of a device that went away (the sound server drops the
  // stream and the track stays live, silent): a chosen device is also looked for in the device list.
  private deviceWatch: ReturnType<typeof setInterval> | undefined;
  private capturedDevice = '';

  constructor(private readonly store: StoreApi<SessionStore> = sessionStore) {}

  /**
   * Opens the device ("default" or "" for the system default) and starts metering. Rejects with the
   * capture error and leaves everything as it was when the microphone cannot be opened. When the
   * microphone goes away later (unplugged, taken by the system), `onCaptureLost` is called, or without it
   * the meter stops: metering on would count silence as a quiet voice.
   */
  async start(deviceId: string, onCaptureLost?: () => void): Promise<void> {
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
      this.onCaptureLost = onCaptureLost;
      for (const track of stream.getAudioTracks()) track.addEventListener('ended', this.onTrackEnded);
      this.watchDevice(stream);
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
    this.loopStartedAt = now();
    this.ticksCounted = 0;
    this.scheduleTick();
    this.sampleRate = this.context.sampleRate;
    this.buffer = new Uint8Array(analyser.frequencyBinCount);
    this.cadence.reset();
    this.lastFrameAt = this.loopStartedAt;
    this.frameRequest = requestAnimationFrame(this.onFrame);
    this.watchFrames();
    if (typeof document !== 'undefined') document.addEventListener('visibilitychange', this.onVisibility);
  }

  private watchFrames(): void {
    if (this.fallbackTimer !== undefined) clearInterval(this.fallbackTimer);
    this.fallbackMetering = false;
    this.fallbackTimer = setInterval(this.onWatch, FRAME_WATCH_MS);
  }

  private meterFromTimer(): void {
    if (this.fallbackTimer !== undefined) clearInterval(this.fallbackTimer);
    this.fallbackMetering = true;
    this.fallbackTimer = setInterval(this.onFallback, FALLBACK_FRAME_MS);
  }

  private stopLoop(): void {
    if (this.frameRequest) cancelAnimationFrame(this.frameRequest);
    this.frameRequest = 0;
    if (this.tickTimer !== undefined) clearTimeout(this.tickTimer);
    this.tickTimer = undefined;
    if (this.fallbackTimer !== undefined) clearInterval(this.fallbackTimer);
    this.fallbackTimer = undefined;
    this.fallbackMetering = false;
    if (typeof document !== 'undefined') document.removeEventListener('visibilitychange', this.onVisibility);
  }

  // Aimed at the next whole second since the loop started rather than repeated every 1000 ms, so
  // timer lateness never accumulates.
  private scheduleTick(): void {
    const due = this.loopStartedAt + (this.ticksCounted + 1) * TICK_MS;
    this.tickTimer = setTimeout(this.onTick, Math.max(0, due - now()));
  }

  private readonly onTick = (): void => {
    const t = now();
    let due = Math.floor((t - this.loopStartedAt) / TICK_MS) - this.ticksCounted;
    if (t < this.loopStartedAt + this.ticksCounted * TICK_MS || due > MAX_CATCH_UP_TICKS) {
      // The wall clock jumped or the machine slept: that gap is no session time. Count this tick
      // and measure the next seconds from here.
      this.loopStartedAt = t - TICK_MS;
      this.ticksCounted = 0;
      due = 1;
    }
    const s = this.store.getState();
    // A timer the system held back still counts every second that passed.
    for (let i = Math.max(1, due); i > 0; i--) {
      this.ticksCounted++;
      s.incrementSessionTime();
    }
    this.scheduleTick();
  };

  // A frame that comes before the next level is due reads nothing and leaves the store, and so every
  // view, as it was.
  private sample(): void {
    const analyser = this.analyser;
    if (!analyser || !this.cadence.take(now())) return;
    analyser.getByteFrequencyData(this.buffer);
    const level = this.smoother.update(computeLevel(this.buffer, this.sampleRate));
    this.store.getState().setLevel(level);
  }

  // Stopping a track ourselves fires no `ended`, so this is always the platform ending the capture.
  private readonly onTrackEnded = (event: Event): void => {
    if (!this.stream || !this.stream.getTracks().includes(event.target as MediaStreamTrack)) return;
    this.captureLost();
  };

  private captureLost(): void {
    const lost = this.onCaptureLost;
    if (lost) lost();
    else this.stop();
  }

  // The system's default input follows the system (its stream moves to the next default); only a device
  // chosen by id can be gone.
  private watchDevice(stream: MediaStream): void {
    const settings = stream.getAudioTracks()[0]?.getSettings?.();
    const id = settings?.deviceId ?? '';
    if (!id || id === 'default' || id === 'communications') return;
    this.capturedDevice = id;
    this.deviceWatch = setInterval(this.checkDevice, DEVICE_CHECK_MS);
    navigator.mediaDevices.addEventListener?.('devicechange', this.checkDevice);
  }

  private readonly checkDevice = (): void => {
    const stream = this.stream;
    const id = this.capturedDevice;
    navigator.mediaDevices.enumerateDevices().then(
      (devices) => {
        if (stream !== this.stream || !stream) return; // stopped or restarted meanwhile
        if (!devices.some((d) => d.kind === 'audioinput' && d.deviceId === id)) this.captureLost();
      },
      () => undefined,
    );
  };

  private release(): void {
    if (this.deviceWatch !== undefined) clearInterval(this.deviceWatch);
    this.deviceWatch = undefined;
    if (this.capturedDevice) navigator.mediaDevices.removeEventListener?.('devicechange', this.checkDevice);
    this.capturedDevice = '';
    if (this.stream)
      for (const track of this.stream.getAudioTracks()) track.removeEventListener('ended', this.onTrackEnded);
    this.onCaptureLost = undefined;
    this.source?.disconnect();
    releaseCapture(this.stream, this.context);
    this.stream = null;
    this.context = null;
    this.analyser = null;
    this.source = null;
  }

  // Created once so the per-frame path allocates nothing but the store's history array.
  private readonly onFrame = (): void => {
    if (!this.analyser) return;
    this.lastFrameAt = now();
    if (this.fallbackMetering) this.watchFrames();
    this.sample();
    this.frameRequest = requestAnimationFrame(this.onFrame);
  };

  private framesStopped(): boolean {
    const sinceFrame = now() - this.lastFrameAt;
    // A wall clock set back must not pass for a recent frame.
    return sinceFrame < 0 || sinceFrame >= FRAMES_STOPPED_MS;
  }

  // The pending frame request stays while the timer meters, so the first frame after the window shows
  // again takes over.
  private readonly onWatch = (): void => {
    if (!this.framesStopped()) return;
    this.meterFromTimer();
    this.sample();
  };

  private readonly onFallback = (): void => this.sample();

  // A hidden page gets no frames from now on: no need to wait for the check to notice.
  private readonly onVisibility = (): void => {
    if (document.visibilityState !== 'hidden' || this.fallbackMetering || this.fallbackTimer === undefined) return;
    this.lastFrameAt = -Infinity;
    this.meterFromTimer();
  };
}
