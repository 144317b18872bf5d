// The session store: level step with alert tiers and cooldown, the one-second tick, resets, setters.
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import type { StoreApi } from 'zustand/vanilla';
import { installManualClock, setClock, type ManualClock } from '../engine/clock';
import { MovingAverage } from '../engine/movingAverage';
import { createSessionStore, tooLoudAverage, type SessionStore } from '../engine/store';
import { resetZoneClassifier, setZoneThreshold } from '../engine/zones';

const T0 = 1_700_000_000_000;
let clock: ManualClock;
let store: StoreApi<SessionStore>;
let cues: {
  alert: Mock<() => void>;
  recovery: Mock<() => void>;
  milestone: Mock<(position: number) => void>;
};
const state = (): SessionStore => store.getState();
const levels = (...ls: number[]): void => ls.forEach((l) => state().setLevel(l));
const ticks = (n: number): void => {
  for (let i = 0; i < n; i++) state().incrementSessionTime();
};

beforeEach(() => {
  clock = installManualClock(T0);
  setZoneThreshold(70);
  resetZoneClassifier();
  tooLoudAverage.reset();
  cues = { alert: vi.fn(), recovery: vi.fn(), milestone: vi.fn<(position: number) => void>() };
  store = createSessionStore(cues);
});
afterEach(() => setClock(null));

describe('MovingAverage', () => {
  it('averages what it holds until full, then the last window', () => {
    const avg = new MovingAverage(3);
    expect([1, 2, 4, 10, 10].map((v) => avg.push(v))).toEqual([1, 2, 2, 5, 8]);
    avg.reset();
    expect(avg.push(7)).toBe(7);
    expect(new MovingAverage().windowSize).toBe(30);
  });
});

describe('initial state', () => {
  it('starts silent with the default settings and 120 zero levels', () => {
    const s = state();
    expect(s.zone.name).toBe('SILENT');
    expect(s.history).toHaveLength(120);
    expect(s.history.every((l) => l === 0)).toBe(true);
    expect(s).toMatchObject({
      threshold: 70,
      selectedMic: 'default',
      soundAlerts: false,
      miniPosition: 'top-right',
      isMiniMode: false,
      isCalibrated: false,
    });
    expect(s.zoneTime).toEqual({ SILENT: 0, QUIET: 0, GOOD: 0, LOUD: 0, TOO_LOUD: 0 });
  });
});

describe('every action is exactly one update', () => {
  const actions: [string, (s: SessionStore) => void][] = [
    ['setLevel', (s) => s.setLevel(50)],
    ['incrementSessionTime', (s) => s.incrementSessionTime()],
    ['resetSession', (s) => s.resetSession()],
    ['setActive', (s) => s.setActive(true)],
    ['setPaused', (s) => s.setPaused(true)],
    ['setThreshold', (s) => s.setThreshold(60)],
    ['setMiniMode', (s) => s.setMiniMode(true)],
    ['toggleMiniMode', (s) => s.toggleMiniMode()],
    ['setCalibrated', (s) => s.setCalibrated(true)],
    ['setSelectedMic', (s) => s.setSelectedMic('usb-1')],
    ['setSoundAlerts', (s) => s.setSoundAlerts(true)],
    ['setMiniPosition', (s) => s.setMiniPosition('top-left')],
    ['dismissMicroRest', (s) => s.dismissMicroRest()],
  ];
  it.each(actions)('%s', (_name, act) => {
    const listener = vi.fn();
    store.subscribe(listener);
    act(state());
    expect(listener).toHaveBeenCalledTimes(1);
  });
});

describe('setLevel', () => {
  it('updates level, zone, peak and a new 120-level history', () => {
    const before = state().history;
    levels(40, 20);
    const s = state();
    expect([s.level, s.zone.name, s.peakLevel]).toEqual([20, 'QUIET', 40]);
    expect(s.history).not.toBe(before);
    expect(s.history).toHaveLength(120);
    expect(s.history.slice(-3)).toEqual([0, 40, 20]);
  });

  it('treats an average equal to the threshold as not too loud, one above as too loud', () => {
    levels(70);
    expect([state().alertTier, state().tooLoudCount]).toEqual([0, 0]);
    levels(71); // average 70.5 rounds to 71
    expect([state().alertTier, state().tooLoudCount, state().tooLoudSince]).toEqual([1, 1, T0]);
  });

  it('raises the tier at exactly 2000 and 5000 ms into the episode', () => {
    levels(100);
    const seen: number[] = [];
    for (const at of [1999, 2000, 4999, 5000, 60000]) {
      clock.set(T0 + at);
      levels(100);
      seen.push(state().alertTier);
    }
    expect(seen).toEqual([1, 2, 2, 3, 3]);
    expect(state().effectiveTier).toBe(3);
    expect(state().tooLoudCount).toBe(1);
  });

  it('starts a ten-second cooldown on leaving, even after a single-frame episode', () => {
    levels(100); // fresh average: tier 1 at once
    clock.advance(16);
    levels(0); // average 50: leaving
    const s = state();
    expect([s.alertTier, s.effectiveTier, s.tooLoudSince, s.isCoolingDown]).toEqual([0, 0, 0, true]);
    expect(s.cooldownUntil).toBe(T0 + 16 + 10000);
  });

  it('counts a new episode inside the cooldown but shows its tier only once the cooldown ends', () => {
    levels(100);
    levels(0); // leave at T0: cooldown until T0 + 10000
    clock.advance(100);
    levels(100, 100, 100); // average 80 again: a new episode
    expect(state().tooLoudCount).toBe(2);
    expect([state().alertTier, state().effectiveTier, state().isCoolingDown]).toEqual([1, 0, true]);
    clock.set(T0 + 3000);
    levels(100);
    expect([state().alertTier, state().effectiveTier]).toEqual([2, 0]);
    clock.set(T0 + 10000);
    levels(100);
    expect([state().alertTier, state().effectiveTier, state().isCoolingDown]).toEqual([3, 3, false]);
    expect(state().tooLoudSince).toBe(T0 + 100);
  });

  it('plays the alert on entering and the recovery on leaving only with sound alerts on', () => {
    levels(100, 0);
    expect(cues.alert).not.toHaveBeenCalled();
    expect(cues.recovery).not.toHaveBeenCalled();
    state().resetSession();
    state().setSoundAlerts(true);
    levels(100, 100);
    expect(cues.alert).toHaveBeenCalledTimes(1);
    levels(0, 0, 0);
    expect(cues.recovery).toHaveBeenCalledTimes(1);
  });

  it('keeps an episode alive through a single 0 when the rest of the average stays loud', () => {
    levels(...new Array(29).fill(100), 0);
    expect(state().tooLoudSince).toBe(T0);
    expect(state().alertTier).toBe(1);
  });
});

describe('incrementSessionTime', () => {
  it('credits each tick to the zone of the latest level and keeps the total equal to the sum', () => {
    levels(40); // GOOD
    ticks(3);
    levels(66); // LOUD
    ticks(2);
    const s = state();
    expect(s.zoneTime).toMatchObject({ GOOD: 3, LOUD: 2 });
    expect(s.sessionSeconds).toBe(5);
    expect(Object.values(s.zoneTime).reduce((a, b) => a + b, 0)).toBe(5);
    expect([s.streakSeconds, s.bestStreak]).toEqual([0, 3]);
  });

  it('chimes at 30, 60, 120 and 300 seconds of streak, and again at 30 after a break at 59', () => {
    levels(40);
    ticks(400);
    expect(cues.milestone.mock.calls).toEqual([[0], [1], [2], [3]]);
    cues.milestone.mockClear();
    state().resetSession();
    levels(40);
    ticks(59);
    levels(66);
    ticks(1);
    levels(40, 40); // back to GOOD from LOUD needs a level of 57 or less
    ticks(30);
    expect(cues.milestone.mock.calls).toEqual([[0], [0]]);
    expect(state().bestStreak).toBe(59);
  });

  it('chimes with sound alerts off (the chime is not gated by that setting)', () => {
    state().setSoundAlerts(false);
    levels(20); // QUIET counts as good volume too
    ticks(30);
    expect(cues.milestone).toHaveBeenCalledWith(0);
  });

  it('raises the micro-rest reminder at 1200 and 2400 seconds, dismissed or not', () => {
    ticks(1199);
    expect(state().showMicroRest).toBe(false);
    ticks(1);
    expect([state().showMicroRest, state().lastMicroRestAt]).toEqual([true, 1200]);
    state().dismissMicroRest();
    expect([state().showMicroRest, state().lastMicroRestAt]).toEqual([false, 1200]);
    ticks(1199);
    expect(state().showMicroRest).toBe(false);
    ticks(1);
    expect([state().showMicroRest, state().lastMicroRestAt]).toEqual([true, 2400]);
    ticks(1200);
    expect(state().lastMicroRestAt).toBe(3600);
  });
});

describe('resetSession', () => {
  it('clears the counters and history but keeps level, zone and settings', () => {
    state().setThreshold(60);
    state().setSelectedMic('usb-1');
    state().setSoundAlerts(true);
    state().setActive(true);
    levels(100, 100);
    ticks(5);
    const zone = state().zone;
    state().resetSession();
    const s = state();
    expect([s.level, s.zone, s.threshold, s.selectedMic, s.soundAlerts, s.isActive]).toEqual([
      100,
      zone,
      60,
      'usb-1',
      true,
      true,
    ]);
    expect(s).toMatchObject({
      peakLevel: 0,
      tooLoudCount: 0,
      sessionSeconds: 0,
      alertTier: 0,
      tooLoudSince: 0,
      bestStreak: 0,
      zoneTime: { SILENT: 0, QUIET: 0, GOOD: 0, LOUD: 0, TOO_LOUD: 0 },
    });
    expect(s.history.every((l) => l === 0)).toBe(true);
    // The average starts over: a single loud level is an episode at once.
    clock.advance(20000);
    levels(100);
    expect(state().tooLoudSince).toBe(T0 + 20000);
  });
});

describe('setters', () => {
  it('setActive clears isPaused; toggleMiniMode flips', () => {
    state().setPaused(true);
    state().setActive(true);
    expect([state().isActive, state().isPaused]).toEqual([true, false]);
    state().toggleMiniMode();
    state().toggleMiniMode();
    state().toggleMiniMode();
    expect(state().isMiniMode).toBe(true);
  });

  it('setThreshold rebuilds the zone table without reclassifying the zone', () => {
    levels(40);
    state().setThreshold(30); // 40 is TOO_LOUD for a limit of 30
    expect(state().zone.name).toBe('GOOD');
    levels(40);
    expect(state().zone.name).toBe('TOO_LOUD');
  });

  it('keeps a threshold below 20 for alerts while the zones use 20', () => {
    state().setThreshold(10);
    levels(15); // above the limit of 10, but GOOD in the table of 20 (bounds 4, 10, 17, 20)
    expect(state().alertTier).toBe(1);
    expect(state().zone.name).toBe('GOOD');
  });
});
