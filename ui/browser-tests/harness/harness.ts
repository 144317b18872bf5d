// Page for the browser tests: the real level meter and store, reachable from the test as window.engine.
import { LevelMeter } from '../../engine/levelMeter';
import { sessionStore, type SessionFields } from '../../engine/store';
import { toneOutputContext } from '../../engine/tones';

export type StateSnapshot = Omit<SessionFields, 'zone' | 'history'> & { zoneName: string; history: number[] };

/** What the browser tests read and drive. */
export interface EngineHarness {
  state(): StateSnapshot;
  start(deviceId: string): Promise<{ ok: true } | { ok: false; name: string; message: string }>;
  pause(): void;
  resume(): void;
  stop(): void;
  setThreshold(threshold: number): void;
  setSoundAlerts(on: boolean): void;
  /** Levels the store received since the last `clearLevels`. */
  levels: number[];
  clearLevels(): void;
  /** Levels and display frames per second since the last `clearLevels`. */
  rates(): { levels: number; frames: number };
  /**
   * Replaces the display's frames with frames at `hz`, driven by a timer, as a fast display would give;
   * headless Chromium keeps its own at 60 Hz.
   */
  driveFrames(hz: number): void;
  /** Every distinct `alertTier` in the order the store took them. */
  tiers: number[];
  /** For each entry of `tiers`, how many levels `levels` held when the store took it. */
  tierAtLevel: number[];
  /** Number of store updates so far. */
  updates: number;
  /** Whether every track of every stream the meter opened has ended. */
  capturesEnded(): boolean;
  toneContextState(): string;
}

let clearedAt = performance.now();
let framesSinceClear = 0;

// Pass-through record of the streams the meter opens, so the test can see them released.
const streams: MediaStream[] = [];
const getUserMedia = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
navigator.mediaDevices.getUserMedia = async (constraints) => {
  const stream = await getUserMedia(constraints);
  streams.push(stream);
  return stream;
};

const meter = new LevelMeter();
const store = sessionStore;
const harness: EngineHarness = {
  state() {
    const s = store.getState();
    const data = Object.fromEntries(Object.entries(s).filter(([, v]) => typeof v !== 'function'));
    return { ...(data as SessionFields), zoneName: s.zone.name, history: [...s.history] };
  },
  async start(deviceId) {
    try {
      await meter.start(deviceId);
      return { ok: true };
    } catch (e) {
      const err = e as DOMException;
      return { ok: false, name: String(err.name), message: String(err.message) };
    }
  },
  pause: () => meter.pause(),
  resume: () => meter.resume(),
  stop: () => meter.stop(),
  setThreshold: (t) => store.getState().setThreshold(t),
  setSoundAlerts: (on) => store.getState().setSoundAlerts(on),
  levels: [],
  clearLevels() {
    harness.levels.length = 0;
    harness.tierAtLevel.length = 0;
    harness.tiers.length = 0;
    clearedAt = performance.now();
    framesSinceClear = 0;
  },
  rates() {
    const seconds = (performance.now() - clearedAt) / 1000;
    return { levels: harness.levels.length / seconds, frames: framesSinceClear / seconds };
  },
  driveFrames(hz) {
    const callbacks = new Map<number, FrameRequestCallback>();
    let lastId = 0;
    window.requestAnimationFrame = (cb) => {
      callbacks.set(++lastId, cb);
      return lastId;
    };
    window.cancelAnimationFrame = (id) => void callbacks.delete(id);
    const period = 1000 / hz;
    let due = performance.now();
    const refresh = () => {
      const t = performance.now();
      const pending = [...callbacks.values()];
      callbacks.clear();
      framesSinceClear++;
      for (const cb of pending) cb(t);
      due = Math.max(due + period, t);
      setTimeout(refresh, due - performance.now());
    };
    refresh();
  },
  tiers: [],
  tierAtLevel: [],
  updates: 0,
  capturesEnded: () => streams.length > 0 && streams.every((s) => s.getTracks().every((t) => t.readyState === 'ended')),
  toneContextState: () => toneOutputContext()?.state ?? 'none',
};
store.subscribe((s, prev) => {
  harness.updates++;
  if (s.history !== prev.history) harness.levels.push(s.level);
  if (s.alertTier !== prev.alertTier) {
    harness.tiers.push(s.alertTier);
    harness.tierAtLevel.push(harness.levels.length);
  }
});
window.engine = harness;

declare global {
  interface Window {
    engine: EngineHarness;
  }
}
