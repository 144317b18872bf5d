// The engine's single source of wall-clock time, replaceable so tests can move time by hand.

const systemClock = (): number => Date.now();
let source: () => number = systemClock;

/** Wall-clock milliseconds since the Unix epoch. */
export function now(): number {
  return source();
}

/** Replaces the time source; pass null to go back to the system clock. */
export function setClock(fn: (() => number) | null): void {
  source = fn ?? systemClock;
}

/** A hand-moved clock for tests: `advance(ms)` moves it forward, `set(ms)` jumps. */
export interface ManualClock {
  readonly now: () => number;
  advance(ms: number): void;
  set(ms: number): void;
}

/** Installs a hand-moved clock starting at `startMs` and returns its handle. */
export function installManualClock(startMs: number): ManualClock {
  let t = startMs;
  const clock: ManualClock = {
    now: () => t,
    advance(ms) {
      t += ms;
    },
    set(ms) {
      t = ms;
    },
  };
  setClock(clock.now);
  return clock;
}
