// A session's capture and clock: the host captures the microphone and makes the levels (60 a second of the
// microphone's own time, smoothed); this opens and closes that capture, hands each level to the store in
// order and ticks the session clock once a second.
import type { StoreApi } from 'zustand/vanilla';
import type { CaptureEndReason, CaptureEvents, HostCapture, LevelRead } from '../host/capture';
import { now } from './clock';
import { sessionStore, type SessionStore } from './store';

export const TICK_MS = 1000;
/** Seconds a late tick may make up at once; a longer gap is a clock jump or a sleeping machine. */
export const MAX_CATCH_UP_TICKS = 60;

/**
 * Opens a capture of the input `deviceId` (an id, or the system default's) that reports to `events`;
 * rejects when it cannot. In the app it is the host's `openHostCapture`.
 */
export type OpenCapture = (deviceId: string, events: CaptureEvents) => Promise<HostCapture>;

/** The main window's session on the microphone: idle → running ⇄ paused → idle. */
export class CaptureSession {
  private capture: HostCapture | null = null;
  private running = false;
  // Whether the host was asked to hold its levels (pause), so resume asks it to go on again.
  private held = false;
  private tickTimer: ReturnType<typeof setTimeout> | undefined;
  // The tick counts whole seconds from the loop's start, so a late timer catches up instead of losing time.
  private loopStartedAt = 0;
  private ticksCounted = 0;
  // Bumped by stop so a start still waiting for the microphone knows it was called off.
  private generation = 0;
  private onCaptureLost: ((reason: CaptureEndReason) => void) | undefined;
  private onStall: ((stalled: boolean) => void) | undefined;

  constructor(
    private readonly openCapture: OpenCapture,
    private readonly store: StoreApi<SessionStore> = sessionStore,
  ) {}

  /**
   * Opens the device (an input's id, or the system default's) and starts the session. Rejects with the
   * capture error and leaves everything as it was when the microphone cannot be opened. When the
   * microphone goes away later (unplugged, the sound server stopped), `onCaptureLost` is called, or
   * without it the session stops: going on would count silence as a quiet voice. When the microphone
   * stops sending for a while, the level falls to 0 and `onStall` hears of it, and again when it goes on.
   */
  async start(
    deviceId: string,
    onCaptureLost?: (reason: CaptureEndReason) => void,
    onStall?: (stalled: boolean) => void,
  ): Promise<void> {
    const generation = ++this.generation;
    let capture: HostCapture | null = null;
    capture = await this.openCapture(deviceId, {
      levels: (reads) => {
        if (this.capture === capture) this.take(reads);
      },
      ended: (reason) => {
        if (this.capture === capture) this.captureLost(reason);
      },
      stalled: (stalled) => {
        if (this.capture !== capture) return;
        // A level frozen at the last voice would count the silent seconds in that voice's zone.
        if (stalled && this.running) this.store.getState().setLevel(0);
        this.onStall?.(stalled);
      },
    });
    if (generation !== this.generation) {
      // stop (or a newer start) came while we waited: this capture is no longer wanted.
      if (this.capture !== capture) capture.close();
      return;
    }
    // A second start while running replaces the old capture (the host has already closed it).
    this.stopLoop();
    this.held = false;
    this.capture = capture;
    this.onCaptureLost = onCaptureLost;
    this.onStall = onStall;
    // The host's smoother starts afresh with each capture: the first level is the first read's own.
    this.store.getState().setActive(true);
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
    if (this.running && this.capture) {
      this.capture.pause();
      this.held = true;
    }
    this.stopLoop();
    const s = this.store.getState();
    s.setPaused(true);
    s.setLevel(0);
  }

  /** Restarts metering after pause; the host's smoother keeps the pre-pause average. */
  resume(): void {
    this.store.getState().setPaused(false);
    this.startLoop();
  }

  private startLoop(): void {
    const capture = this.capture;
    if (!capture) return;
    this.stopLoop(); // never two loops at once
    if (this.held) capture.resume();
    this.held = false;
    this.running = true;
    this.loopStartedAt = now();
    this.ticksCounted = 0;
    this.scheduleTick();
  }

  private stopLoop(): void {
    this.running = false;
    if (this.tickTimer !== undefined) clearTimeout(this.tickTimer);
    this.tickTimer = undefined;
  }

  // Every read in order, so a batch from a hidden window drives the store, its tiers and cues as levels
  // one by one would.
  private take(reads: readonly LevelRead[]): void {
    if (!this.running) return;
    const s = this.store.getState();
    for (const [, smoothed] of reads) {
      if (!this.running) return; // a level's effects may have stopped the session
      s.setLevel(smoothed);
    }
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

  private captureLost(reason: CaptureEndReason): void {
    const lost = this.onCaptureLost;
    this.capture = null;
    if (lost) lost(reason);
    else this.stop();
  }

  private release(): void {
    this.onCaptureLost = undefined;
    this.onStall = undefined;
    this.capture?.close();
    this.capture = null;
  }
}
