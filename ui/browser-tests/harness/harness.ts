// Page for the browser tests: the real capture session and store, reachable from the test as window.engine.
import { CaptureSession } from '../../engine/captureSession';
import { openHostCapture, type CaptureError } from '../../host/capture';
import { sessionStore, type SessionFields } from '../../engine/store';
import { toneOutputContext } from '../../engine/tones';

export type StateSnapshot = Omit<SessionFields, 'zone' | 'history'> & { zoneName: string; history: number[] };

/** What the browser tests read and drive. */
export interface EngineHarness {
  state(): StateSnapshot;
  start(deviceId: string): Promise<{ ok: true } | { ok: false; name: string; reason: string; message: string }>;
  pause(): void;
  resume(): void;
  stop(): void;
  setThreshold(threshold: number): void;
  setSoundAlerts(on: boolean): void;
  /** Levels the store received since the last `clearLevels`. */
  levels: number[];
  clearLevels(): void;
  /** Every distinct `alertTier` in the order the store took them. */
  tiers: number[];
  /** For each entry of `tiers`, how many levels `levels` held when the store took it. */
  tierAtLevel: number[];
  /** Number of store updates so far. */
  updates: number;
  toneContextState(): string;
}

const session = new CaptureSession(openHostCapture);
const store = sessionStore;
const harness: EngineHarness = {
  state() {
    const s = store.getState();
    const data = Object.fromEntries(Object.entries(s).filter(([, v]) => typeof v !== 'function'));
    return { ...(data as SessionFields), zoneName: s.zone.name, history: [...s.history] };
  },
  async start(deviceId) {
    try {
      await session.start(deviceId);
      return { ok: true };
    } catch (e) {
      const err = e as CaptureError;
      return { ok: false, name: String(err.name), reason: String(err.reason), message: String(err.message) };
    }
  },
  pause: () => session.pause(),
  resume: () => session.resume(),
  stop: () => session.stop(),
  setThreshold: (t) => store.getState().setThreshold(t),
  setSoundAlerts: (on) => store.getState().setSoundAlerts(on),
  levels: [],
  clearLevels() {
    harness.levels.length = 0;
    harness.tierAtLevel.length = 0;
    harness.tiers.length = 0;
  },
  tiers: [],
  tierAtLevel: [],
  updates: 0,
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
