// The level meter's lifecycle against stand-in capture objects; the real microphone path runs in the
// browser suite, this pins the sequencing (smoother, loop, ticks, release) frame by frame.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { StoreApi } from 'zustand/vanilla';
import { DEVICE_CHECK_MS, LevelMeter } from '../engine/levelMeter';
import { createSessionStore, tooLoudAverage, type SessionStore } from '../engine/store';
import { resetZoneClassifier, setZoneThreshold } from '../engine/zones';

let spectrumByte: number;
let buffersSeen: Set<Uint8Array>;
let frames: Map<number, FrameRequestCallback>;
let nextFrameId: number;
let tracksStopped: number;
let contextsClosed: number;
let getUserMedia: ReturnType<typeof vi.fn>;
let frameClock = 0;

class StandInAudioContext {
  state = 'running';
  sampleRate = 48000;
  createAnalyser() {
    return {
      fftSize: 2048,
      smoothingTimeConstant: 0.8,
      get frequencyBinCount() {
        return this.fftSize / 2;
      },
      getByteFrequencyData(bytes: Uint8Array) {
        buffersSeen.add(bytes);
        bytes.fill(spectrumByte);
      },
    };
  }
  createMediaStreamSource() {
    return { connect: () => undefined, disconnect: () => undefined };
  }
  close() {
    contextsClosed++;
    return Promise.resolve();
  }
}
/** A capture track; stopping it ourselves fires no `ended`, as on the platform. */
class StandInTrack extends EventTarget {
  deviceId = 'default';
  getSettings() {
    return { deviceId: this.deviceId };
  }
  stop() {
    tracksStopped++;
  }
}
let track: StandInTrack;
const stream = { getTracks: () => [track], getAudioTracks: () => [track] };

/** Runs the pending display-frame callbacks once, like one refresh of a display at `hz`. */
function frame(hz = 60): void {
  // Kept apart from Date.now, which drops the fraction of a millisecond.
  frameClock = Math.max(frameClock, Date.now()) + 1000 / hz;
  vi.setSystemTime(frameClock);
  const pending = [...frames.values()];
  frames.clear();
  for (const cb of pending) cb(0);
}

let store: StoreApi<SessionStore>;
let meter: LevelMeter;
const state = (): SessionStore => store.getState();

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout', 'Date'] });
  spectrumByte = 128;
  frameClock = 0;
  buffersSeen = new Set();
  frames = new Map();
  nextFrameId = 1;
  tracksStopped = 0;
  track = new StandInTrack();
  contextsClosed = 0;
  getUserMedia = vi.fn(() => Promise.resolve(stream));
  vi.stubGlobal('navigator', { mediaDevices: { getUserMedia } });
  vi.stubGlobal('AudioContext', StandInAudioContext);
  vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => {
    frames.set(nextFrameId, cb);
    return nextFrameId++;
  });
  vi.stubGlobal('cancelAnimationFrame', (id: number) => frames.delete(id));
  setZoneThreshold(70);
  resetZoneClassifier();
  tooLoudAverage.reset();
  store = createSessionStore({ alert() {}, recovery() {}, milestone() {} });
  meter = new LevelMeter(store);
});
afterEach(() => {
  meter.stop();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('start', () => {
  it.each([
    ['default', { audio: { autoGainControl: false }, video: false }],
    ['', { audio: { autoGainControl: false }, video: false }],
    ['usb-mic-7', { audio: { deviceId: { exact: 'usb-mic-7' }, autoGainControl: false }, video: false }],
  ])('asks for %j with %j', async (id, request) => {
    await meter.start(id);
    expect(getUserMedia).toHaveBeenCalledWith(request);
  });

  it('fails with the capture error and leaves the store untouched', async () => {
    const denied = new DOMException('Permission denied', 'NotAllowedError');
    getUserMedia.mockRejectedValueOnce(denied);
    const before = state();
    const listener = vi.fn();
    store.subscribe(listener);
    await expect(meter.start('default')).rejects.toBe(denied);
    expect(listener).not.toHaveBeenCalled();
    expect(state()).toBe(before);
    expect(frames.size).toBe(0);
    vi.advanceTimersByTime(5000);
    expect(state().sessionSeconds).toBe(0);
  });

  it('sets up the analyser, marks the session active and passes the first level unsmoothed', async () => {
    state().setPaused(true);
    await meter.start('default');
    expect([state().isActive, state().isPaused]).toEqual([true, false]);
    frame();
    expect(state().level).toBe(50);
    spectrumByte = 255;
    frame();
    expect(state().level).toBe(65); // 0.3 * 100 + 0.7 * 50
    expect(buffersSeen.size).toBe(1);
    expect([...buffersSeen][0]).toHaveLength(128);
  });

  it('gives up a capture that arrives after stop instead of starting', async () => {
    let grant: (s: typeof stream) => void = () => undefined;
    getUserMedia.mockReturnValueOnce(new Promise((resolve) => (grant = resolve)));
    const starting = meter.start('default');
    meter.stop();
    grant(stream);
    await starting;
    expect(state().isActive).toBe(false);
    expect(frames.size).toBe(0);
    expect([tracksStopped, contextsClosed]).toEqual([1, 1]);
  });
});

describe('a microphone unplugged while metering', () => {
  it('calls the start caller back once, and not after a stop of our own', async () => {
    const lost = vi.fn();
    await meter.start('default', lost);
    track.dispatchEvent(new Event('ended'));
    expect(lost).toHaveBeenCalledOnce();
    meter.stop();
    track.dispatchEvent(new Event('ended'));
    expect(lost).toHaveBeenCalledOnce();
  });

  it('notices a chosen device gone from the list even when its track stays live', async () => {
    let listed = ['usb-mic-7'];
    const enumerateDevices = vi.fn(async () => listed.map((deviceId) => ({ kind: 'audioinput', deviceId })));
    vi.stubGlobal('navigator', { mediaDevices: { getUserMedia, enumerateDevices } });
    track.deviceId = 'usb-mic-7';
    const lost = vi.fn();
    await meter.start('usb-mic-7', lost);
    await vi.advanceTimersByTimeAsync(DEVICE_CHECK_MS);
    expect([enumerateDevices.mock.calls.length, lost.mock.calls.length]).toEqual([1, 0]);
    listed = ['other'];
    await vi.advanceTimersByTimeAsync(DEVICE_CHECK_MS);
    expect(lost).toHaveBeenCalledOnce();
    meter.stop();
    await vi.advanceTimersByTimeAsync(3 * DEVICE_CHECK_MS);
    expect(enumerateDevices).toHaveBeenCalledTimes(2);
  });

  it('leaves the system default alone: its stream follows the system to the next input', async () => {
    const enumerateDevices = vi.fn(async () => []);
    vi.stubGlobal('navigator', { mediaDevices: { getUserMedia, enumerateDevices } });
    await meter.start('default', vi.fn());
    await vi.advanceTimersByTimeAsync(3 * DEVICE_CHECK_MS);
    expect(enumerateDevices).not.toHaveBeenCalled();
  });

  it('stops metering by itself when nobody asked to hear of it', async () => {
    await meter.start('default');
    frame();
    track.dispatchEvent(new Event('ended'));
    expect([state().isActive, state().level, frames.size, contextsClosed]).toEqual([false, 0, 0, 1]);
  });
});

describe('pause, resume and stop', () => {
  beforeEach(async () => {
    await meter.start('default');
    spectrumByte = 255;
    frame(); // 100, unsmoothed
  });

  it('pause holds level 0 and the clock; resume ticks a second later and keeps the average', () => {
    vi.advanceTimersByTime(1000);
    expect(state().sessionSeconds).toBe(1);
    vi.advanceTimersByTime(500);
    meter.pause();
    expect([state().isPaused, state().level, state().history.at(-1)]).toEqual([true, 0, 0]);
    frame();
    vi.advanceTimersByTime(5000);
    expect([state().level, state().sessionSeconds]).toEqual([0, 1]);
    spectrumByte = 0;
    meter.resume();
    expect(state().isPaused).toBe(false);
    frame();
    expect(state().level).toBe(70); // 0.7 * 100: the pre-pause average carries on
    vi.advanceTimersByTime(999);
    expect(state().sessionSeconds).toBe(1);
    vi.advanceTimersByTime(1);
    expect(state().sessionSeconds).toBe(2);
  });

  it('times the minute timeline by metered seconds: five paused minutes leave no gap', () => {
    vi.advanceTimersByTime(40_000);
    meter.pause();
    vi.advanceTimersByTime(5 * 60_000);
    meter.resume();
    frame();
    vi.advanceTimersByTime(30_000);
    expect(state().zoneMinutes).toEqual([
      [0, 0, 0, 0, 60],
      [0, 0, 0, 0, 10],
    ]);
  });

  it('stop releases the microphone, appends one 0 and keeps the counters', () => {
    spectrumByte = 128;
    for (let i = 0; i < 5; i++) frame();
    vi.advanceTimersByTime(3000);
    const before = state();
    meter.stop();
    const s = state();
    expect([tracksStopped, contextsClosed, frames.size]).toEqual([1, 1, 0]);
    expect([s.isActive, s.isPaused, s.level, s.zone.name]).toEqual([false, false, 0, 'SILENT']);
    expect(s.history).toEqual([...before.history.slice(1), 0]);
    expect([s.sessionSeconds, s.peakLevel, s.zoneTime, s.bestStreak]).toEqual([
      before.sessionSeconds,
      before.peakLevel,
      before.zoneTime,
      before.bestStreak,
    ]);
    vi.advanceTimersByTime(3000);
    expect(state().sessionSeconds).toBe(3);
  });

  it('a new start resets the smoother; resume after stop starts no loop', async () => {
    meter.stop();
    meter.resume();
    expect([state().isPaused, frames.size]).toEqual([false, 0]);
    await meter.start('default');
    spectrumByte = 0;
    frame();
    expect(state().level).toBe(0);
  });

  it('resume while running does not start a second loop', () => {
    meter.resume();
    expect(frames.size).toBe(1);
    vi.advanceTimersByTime(1000);
    expect(state().sessionSeconds).toBe(1);
  });
});

describe('a window that gets no display frames', () => {
  let levels: number[];
  beforeEach(async () => {
    await meter.start('default');
    levels = [];
    store.subscribe((s, prev) => {
      if (s.history !== prev.history) levels.push(s.level);
    });
  });

  it('meters from a timer about 60 times a second while frames stop, and hands back when they return', () => {
    frame();
    expect(levels).toEqual([50]);
    // A few missed refreshes are jank, not a hidden window.
    vi.advanceTimersByTime(40);
    expect(levels).toHaveLength(1);
    // Noticed within a tenth of a second, then a level every refresh.
    vi.advanceTimersByTime(110);
    expect(levels.length).toBeGreaterThanOrEqual(3);
    vi.advanceTimersByTime(850);
    expect(levels.length).toBeGreaterThanOrEqual(53);
    expect(levels.length).toBeLessThanOrEqual(62);
    spectrumByte = 255;
    vi.advanceTimersByTime(100);
    // The timer's levels take the same road as the frames': smoothed, 50 rising towards 100.
    expect(levels.at(-1)).toBeGreaterThan(90);
    expect(levels.slice(1, 5)).toEqual([50, 50, 50, 50]);

    // Frames are back: only they meter.
    const before = levels.length;
    for (let i = 0; i < 10; i++) {
      frame();
      vi.advanceTimersByTime(16);
    }
    expect(levels.length - before).toBe(10);
    expect(state().sessionSeconds).toBe(1);
  });

  it('takes over at once when the page is hidden', () => {
    frame();
    vi.advanceTimersByTime(10);
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    document.dispatchEvent(new Event('visibilitychange'));
    vi.advanceTimersByTime(20);
    expect(levels).toHaveLength(2);
    visibility.mockRestore();
    frame();
    const shown = levels.length;
    vi.advanceTimersByTime(16);
    frame();
    vi.advanceTimersByTime(16);
    expect(levels.length - shown).toBe(1);
  });

  it('keeps metering from the timer when the wall clock is set back while frames are stopped', () => {
    vi.advanceTimersByTime(500);
    vi.setSystemTime(Date.now() - 3600_000);
    const before = levels.length;
    vi.advanceTimersByTime(500);
    expect(levels.length - before).toBeGreaterThan(25);
  });

  it('pause and stop end the timer metering too', () => {
    vi.advanceTimersByTime(500);
    meter.pause();
    const paused = levels.length;
    vi.advanceTimersByTime(2000);
    expect(levels.length).toBe(paused);
    meter.resume();
    vi.advanceTimersByTime(500);
    expect(levels.length).toBeGreaterThan(paused + 20);
    meter.stop();
    const stopped = levels.length;
    vi.advanceTimersByTime(2000);
    expect([levels.length, state().level]).toEqual([stopped, 0]);
  });
});

describe('the pace of levels', () => {
  let levels: number;
  let updates: number;
  beforeEach(async () => {
    await meter.start('default');
    levels = 0;
    updates = 0;
    store.subscribe((s, prev) => {
      updates++;
      if (s.history !== prev.history) levels++;
    });
  });

  it.each([
    [60, 60],
    [75, 60],
    [120, 60],
    [144, 60],
    [240, 60],
    [30, 30],
  ])('a %i Hz display gives %i levels a second, and a skipped frame changes nothing', (hz, perSecond) => {
    for (let i = 0; i < hz * 5; i++) frame(hz);
    expect(levels / 5).toBeGreaterThanOrEqual(perSecond - 1);
    expect(levels / 5).toBeLessThanOrEqual(perSecond + 1);
    expect(updates).toBe(levels);
  });

  it('takes every frame of a 60 Hz display whose frames come a little early or late', () => {
    for (let i = 0; i < 60; i++) {
      vi.setSystemTime(Date.now() + (i % 2 ? 3 : -3));
      frame();
    }
    expect(levels).toBe(60);
  });

  it('hands the schedule from frames to the hidden-window timer without taking levels twice', () => {
    for (let i = 0; i < 144; i++) frame(144);
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    document.dispatchEvent(new Event('visibilitychange'));
    vi.advanceTimersByTime(1000);
    visibility.mockRestore();
    for (let i = 0; i < 144; i++) frame(144);
    expect(levels).toBeGreaterThanOrEqual(177);
    expect(levels).toBeLessThanOrEqual(183);
  });
});

describe('the session clock', () => {
  beforeEach(async () => {
    await meter.start('default');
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
  it('stop and resume only make their store calls', () => {
    const calls: string[] = [];
    const s = state();
    store.setState({
      setActive: (v) => (calls.push(`setActive ${v}`), s.setActive(v)),
      setLevel: (v) => (calls.push(`setLevel ${v}`), s.setLevel(v)),
      setPaused: (v) => (calls.push(`setPaused ${v}`), s.setPaused(v)),
    });
    meter.resume();
    meter.stop();
    meter.pause();
    expect(calls).toEqual(['setPaused false', 'setActive false', 'setLevel 0', 'setPaused true', 'setLevel 0']);
    expect(frames.size).toBe(0);
  });
});
