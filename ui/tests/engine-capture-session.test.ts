// The capture session's lifecycle against a stand-in host: the host captures and makes the levels, the
// session hands them to the store in order, keeps the session clock and releases the capture.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { StoreApi } from 'zustand/vanilla';
import { CaptureSession } from '../engine/captureSession';
import { createSessionStore, tooLoudAverage, type SessionStore } from '../engine/store';
import { resetZoneClassifier, setZoneThreshold } from '../engine/zones';
import { CaptureError, openHostCapture } from '../host/capture';
import { installFakeHost, type FakeHost } from './fakeHost';

let host: FakeHost;
let store: StoreApi<SessionStore>;
let session: CaptureSession;
const state = (): SessionStore => store.getState();

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout', 'Date'] });
  host = installFakeHost();
  setZoneThreshold(70);
  resetZoneClassifier();
  tooLoudAverage.reset();
  store = createSessionStore({ alert() {}, recovery() {}, milestone() {} });
  session = new CaptureSession(openHostCapture, store);
});
afterEach(() => {
  session.stop();
  vi.useRealTimers();
});

describe('start', () => {
  it.each(['default', 'alsa_input.usb-mic'])('asks the host for %j', async (id) => {
    await session.start(id);
    expect(host.startedWith).toBe(id);
    expect(state().isActive).toBe(true);
  });

  it('fails with the capture error, telling a missing source apart, and leaves the store untouched', async () => {
    host.failStart = { reason: 'not_found', detail: 'No such entity' };
    const before = state();
    const listener = vi.fn();
    store.subscribe(listener);
    const error = await session.start('gone').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CaptureError);
    expect((error as CaptureError).reason).toBe('not_found');
    host.failStart = { reason: 'server_gone', detail: 'no sound server is running' };
    await expect(session.start('default')).rejects.toMatchObject({ reason: 'server_gone' });
    host.failStart = { reason: 'something new' };
    await expect(session.start('default')).rejects.toMatchObject({ reason: 'failed' });
    expect(listener).not.toHaveBeenCalled();
    expect(state()).toBe(before);
    vi.advanceTimersByTime(5000);
    expect(state().sessionSeconds).toBe(0);
  });

  it('gives up a capture that opens after stop instead of starting', async () => {
    host.holdStart = true;
    const started = session.start('default');
    await vi.waitFor(() => expect(host.names()).toContain('capture_start'));
    session.stop();
    host.openPending();
    await started;
    expect(state().isActive).toBe(false);
    expect(host.names().at(-1)).toBe('capture_stop');
  });
});

describe('levels', () => {
  beforeEach(async () => {
    await session.start('default');
  });

  it('hands every smoothed level of a batch to the store in order', () => {
    host.levels([50, 50]);
    expect(state().level).toBe(50);
    const history = state().history.slice(-3);
    host.levels([100, 65], [100, 76], [100, 83]);
    expect(state().level).toBe(83);
    expect(state().history.slice(-3)).toEqual([65, 76, 83]);
    expect(history).not.toEqual(state().history.slice(-3));
  });

  it('ends the session through the caller when the host says the microphone went away', async () => {
    session.stop();
    const lost = vi.fn();
    await session.start('desk', lost);
    host.end('source_gone');
    expect(lost).toHaveBeenCalledTimes(1);
    host.levels([90, 90]);
    expect(state().level).toBe(0);
  });

  it('drops the level to 0 when the microphone sends nothing, and goes on when it sends again', async () => {
    session.stop();
    const stalled = vi.fn();
    await session.start('desk', undefined, stalled);
    host.levels([60, 60]);
    host.stall(true);
    expect([state().level, state().isActive]).toEqual([0, true]);
    host.stall(false);
    host.levels([60, 55]);
    expect(state().level).toBe(55);
    expect(stalled.mock.calls).toEqual([[true], [false]]);
  });

  it('stops metering by itself when nobody asked to hear of it', () => {
    host.end('server_gone');
    expect([state().isActive, state().level]).toEqual([false, 0]);
  });
});

describe('pause, resume and stop', () => {
  beforeEach(async () => {
    await session.start('default');
    host.levels([100, 100]);
  });

  it('pause holds level 0 and the clock; resume ticks a second later', () => {
    vi.advanceTimersByTime(1500);
    expect(state().sessionSeconds).toBe(1);
    session.pause();
    expect([state().isPaused, state().level, state().history.at(-1)]).toEqual([true, 0, 0]);
    expect(host.names().at(-1)).toBe('capture_pause');
    host.levels([80, 80]); // already on its way when the host was asked to hold
    vi.advanceTimersByTime(5000);
    expect([state().level, state().sessionSeconds]).toEqual([0, 1]);
    session.resume();
    expect([state().isPaused, host.names().at(-1)]).toEqual([false, 'capture_resume']);
    host.levels([0, 70]);
    expect(state().level).toBe(70);
    vi.advanceTimersByTime(999);
    expect(state().sessionSeconds).toBe(1);
    vi.advanceTimersByTime(1);
    expect(state().sessionSeconds).toBe(2);
  });

  it('times the minute timeline by metered seconds: five paused minutes leave no gap', () => {
    vi.advanceTimersByTime(40_000);
    session.pause();
    vi.advanceTimersByTime(5 * 60_000);
    session.resume();
    host.levels([100, 100]);
    vi.advanceTimersByTime(30_000);
    expect(state().zoneMinutes).toEqual([
      [0, 0, 0, 0, 60],
      [0, 0, 0, 0, 10],
    ]);
  });

  it('stop releases the microphone, appends one 0 and keeps the counters', () => {
    host.levels([50, 50], [50, 50]);
    vi.advanceTimersByTime(3000);
    const before = state();
    session.stop();
    const s = state();
    expect(host.capturing).toBe(false);
    expect([s.isActive, s.isPaused, s.level, s.zone.name]).toEqual([false, false, 0, 'SILENT']);
    expect(s.history).toEqual([...before.history.slice(1), 0]);
    expect([s.sessionSeconds, s.peakLevel, s.zoneTime, s.bestStreak]).toEqual([
      before.sessionSeconds,
      before.peakLevel,
      before.zoneTime,
      before.bestStreak,
    ]);
    host.levels([90, 90]);
    vi.advanceTimersByTime(3000);
    expect([state().level, state().sessionSeconds]).toEqual([0, 3]);
  });

  it('resume after stop starts no clock; resume while running starts no second one', () => {
    vi.advanceTimersByTime(1000);
    session.resume();
    vi.advanceTimersByTime(1000);
    expect(state().sessionSeconds).toBe(2);
    session.stop();
    session.resume();
    vi.advanceTimersByTime(3000);
    expect([state().isPaused, state().sessionSeconds]).toEqual([false, 2]);
  });
});

describe('the session clock', () => {
  beforeEach(async () => {
    await session.start('default');
  });

  it('makes up the seconds of a tick the system held back, and keeps its beat', () => {
    vi.setSystemTime(Date.now() + 3500); // the page slept through three ticks
    vi.advanceTimersByTime(1000);
    expect(state().sessionSeconds).toBe(4);
    // The next tick comes at the next whole second from the start, not 1000 ms after the late one.
    vi.advanceTimersByTime(499);
    expect(state().sessionSeconds).toBe(4);
    vi.advanceTimersByTime(1);
    expect(state().sessionSeconds).toBe(5);
  });

  it.each([
    ['forward by two hours', 2 * 3600_000],
    ['backward by an hour', -3600_000],
  ])('counts one second when the wall clock jumps %s, then ticks on every second', (_, jump) => {
    vi.advanceTimersByTime(1000);
    vi.setSystemTime(Date.now() + jump);
    vi.advanceTimersByTime(1000);
    expect(state().sessionSeconds).toBe(2);
    vi.advanceTimersByTime(3000);
    expect(state().sessionSeconds).toBe(5);
  });
});

describe('without a capture', () => {
  it('stop, resume and pause only make their store calls', () => {
    const calls: string[] = [];
    const s = state();
    store.setState({
      setActive: (v) => (calls.push(`setActive ${v}`), s.setActive(v)),
      setLevel: (v) => (calls.push(`setLevel ${v}`), s.setLevel(v)),
      setPaused: (v) => (calls.push(`setPaused ${v}`), s.setPaused(v)),
    });
    session.resume();
    session.stop();
    session.pause();
    expect(calls).toEqual(['setPaused false', 'setActive false', 'setLevel 0', 'setPaused true', 'setLevel 0']);
    expect(host.names()).toEqual([]);
  });
});
