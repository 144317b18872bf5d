// The calibration wizard's pages and its listening run against stand-in capture objects, frame by frame
// and tick by tick; the real microphone path runs in the browser suite.
import { act, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  displayScale,
  installManualClock,
  sessionStore,
  setClock,
  suggestThreshold,
  type ManualClock,
} from '../engine';
import { calibrationResult } from '../flows/calibrationListener';
import { CalibrationWizard, liveMeterColor } from '../flows/CalibrationWizard';
import { invokeCommand } from '../host/invokeCommand';
import { resetSessionStore } from './viewStore';

vi.mock('../host/invokeCommand', () => ({ invokeCommand: vi.fn(async () => null) }));
const invoke = vi.mocked(invokeCommand);

/** The byte that, filling the whole spectrum, measures as `level`. */
const byteFor = (level: number) => Math.round((level / 100) * 255);

interface Capture {
  /** Levels the next frames read, one each; 0 once they run out. */
  levels: number[];
  contexts: StandInAudioContext[];
  tracks: { stop: ReturnType<typeof vi.fn> }[];
  resumeFails: boolean;
  /** Spectrum reads so far. */
  reads: number;
}
let cap: Capture;

class StandInAudioContext {
  state = 'suspended';
  sampleRate = 44100;
  closed = false;
  analyser = { fftSize: 2048, smoothingTimeConstant: 0.8 };
  connectedToAnalyser = false;
  constructor() {
    cap.contexts.push(this);
  }
  resume() {
    if (cap.resumeFails) return Promise.reject(new Error('no audio'));
    this.state = 'running';
    return Promise.resolve();
  }
  createAnalyser() {
    const a = this.analyser as typeof this.analyser & Record<string, unknown>;
    a.frequencyBinCount = 128;
    a.getByteFrequencyData = (bytes: Uint8Array) => {
      cap.reads++;
      bytes.fill(byteFor(cap.levels.shift() ?? 0));
    };
    return a;
  }
  createMediaStreamSource() {
    return { connect: (node: unknown) => (this.connectedToAnalyser = node === this.analyser) };
  }
  close() {
    this.closed = true;
    return Promise.resolve();
  }
}

/** A stand-in for the platform's media devices; `answer` decides what the next getUserMedia yields. */
class FakeMediaDevices extends EventTarget {
  devices = [
    { kind: 'audioinput', deviceId: 'a', label: 'Headset' },
    { kind: 'audioinput', deviceId: 'b', label: 'Desk mic' },
  ];
  answer: () => Promise<MediaStream> = async () => this.stream();
  enumerateDevices = vi.fn(async () => this.devices as unknown as MediaDeviceInfo[]);
  getUserMedia = vi.fn((_constraints: MediaStreamConstraints) => this.answer());
  stream(): MediaStream {
    const track = { stop: vi.fn() };
    cap.tracks.push(track);
    return { getTracks: () => [track] } as unknown as MediaStream;
  }
}
let media: FakeMediaDevices;

let frames: Map<number, FrameRequestCallback>;
let nextFrame: number;

let clock: ManualClock;

/** Runs the pending frame callbacks `n` times, like n refreshes of a 60 Hz display. */
function runFrames(n: number): void {
  for (let i = 0; i < n; i++) {
    clock.advance(1000 / 60);
    const pending = [...frames.values()];
    frames.clear();
    act(() => pending.forEach((cb) => cb(0)));
  }
}
const tick = () => act(() => void vi.advanceTimersByTime(1000));
/** Lets awaited promises (microphone, context, device list) settle: a macrotask runs after all of them. */
const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
  resetSessionStore();
  invoke.mockClear();
  cap = { levels: [], contexts: [], tracks: [], resumeFails: false, reads: 0 };
  media = new FakeMediaDevices();
  Object.defineProperty(navigator, 'mediaDevices', { value: media, configurable: true });
  vi.stubGlobal('AudioContext', StandInAudioContext);
  frames = new Map();
  nextFrame = 1;
  clock = installManualClock(1_000_000);
  vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => {
    frames.set(nextFrame, cb);
    return nextFrame++;
  });
  vi.stubGlobal('cancelAnimationFrame', (id: number) => frames.delete(id));
});
afterEach(() => {
  setClock(null);
  resetSessionStore();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  Reflect.deleteProperty(navigator, 'mediaDevices');
});

const q = (selector: string) => document.querySelector(selector);
const text = (selector: string) => q(selector)?.textContent ?? null;
const step = () => q('[data-step]')?.getAttribute('data-step');
const buttons = () => [...document.querySelectorAll('.actions button')].map((b) => `${b.className}:${b.textContent}`);
const press = (label: string) => {
  const button = [...document.querySelectorAll('button')].find((b) => b.textContent === label);
  if (!button) throw new Error(`no button "${label}" on ${step()}`);
  fireEvent.click(button);
};
const store = () => sessionStore.getState();

/** Nothing of a listening run is left: no frame, no timer, every track stopped, every context closed. */
function expectAllReleased(): void {
  // The renderer may have a frame of its own pending; a listening loop would read and ask for the next one.
  const reads = cap.reads;
  runFrames(1);
  expect([frames.size, cap.reads]).toEqual([0, reads]);
  // The how page's microphone selector reads the device list now and then: its timer is no listening run's.
  expect(vi.getTimerCount()).toBe(step() === 'how' ? 1 : 0);
  expect(cap.tracks.every((t) => t.stop.mock.calls.length > 0)).toBe(true);
  expect(cap.contexts.every((c) => c.closed)).toBe(true);
}

/** Renders the wizard and walks to the listening page through "Next", "Next" and the exercise's "Skip". */
async function toListening(onComplete = vi.fn()) {
  const view = render(<CalibrationWizard onComplete={onComplete} />);
  press('Next');
  press('Next');
  press('Skip');
  await settle();
  return { view, onComplete };
}

/** Runs one listening run: one frame per level, then the ten ticks. */
function listen(levels: number[]): void {
  cap.levels = [...levels];
  runFrames(levels.length);
  for (let i = 0; i < 10; i++) tick();
}

describe('CalibrationWizard pages', () => {
  it('walks intro → how → breathe with the texts and buttons of each page', async () => {
    render(<CalibrationWizard onComplete={() => {}} />);
    expect(step()).toBe('intro');
    expect(text('.title')).toBe('Welcome to Murmelo');
    const rows = [...document.querySelectorAll('.featureList li')].map((li) => li.textContent);
    expect(rows).toHaveLength(6);
    expect(rows[0]).toBe(
      'Personal calibration — we sample your natural voice to set a limit tailored to you, not a generic number',
    );
    expect(rows.map((r) => r!.split(' — ')[0])).toEqual([
      'Personal calibration',
      'Adaptive zones',
      'Escalating alerts',
      'Cooldown periods',
      'Streak tracking',
      'Session scoring',
    ]);
    expect(document.querySelectorAll('.featureList strong')).toHaveLength(6);
    expect(buttons()).toEqual(['primary:Next', 'secondary:Skip Setup']);

    press('Next');
    expect(step()).toBe('how');
    expect(text('.title')).toBe('How Calibration Works');
    // The catalogue's <strong> runs come out bold, never as literal markup.
    expect([...document.querySelectorAll('.text strong')].map((el) => el.textContent)).toEqual([
      '10 seconds',
      '90th percentile',
    ]);
    expect(q('.card')!.textContent).not.toContain('<strong>');
    expect(text('.instruction')).toBe(
      'Speak as you normally would — chat with someone, read something aloud, or count out loud. Just be natural.',
    );
    expect(buttons()).toEqual(['primary:Next', 'secondary:Set Manually']);

    press('Next');
    expect(step()).toBe('breathe');
    expect(text('.title')).toBe('Vocal Warm-Up');
    expect(text('.breatheWrap .counter')).toBe('3 breaths left');
    expect(buttons()).toEqual([]);
    expect(media.getUserMedia).not.toHaveBeenCalled();
  });

  it.each([
    { name: '"Skip Setup" on the intro page', path: ['Skip Setup'] },
    { name: '"Set Manually" on the how page', path: ['Next', 'Set Manually'] },
  ])('$name marks the user calibrated and keeps the limit', ({ path }) => {
    act(() => store().setThreshold(55));
    const onComplete = vi.fn(() => expect(store().isCalibrated).toBe(true));
    render(<CalibrationWizard onComplete={onComplete} />);
    path.forEach(press);
    expect(onComplete).toHaveBeenCalledOnce();
    expect(store().threshold).toBe(55);
    expect(media.getUserMedia).not.toHaveBeenCalled();
  });

  it.each([
    [0, '#00bcd4'],
    [50, '#00bcd4'],
    [51, '#76ff03'],
    [80, '#76ff03'],
    [81, '#ff1744'],
    [100, '#ff1744'],
  ])('live meter colour at level %i is %s', (level, color) => {
    expect(liveMeterColor(level)).toBe(color);
  });
});

describe('CalibrationWizard listening', () => {
  it('counts down 10s → 1s only after the microphone opened, keeps levels above 5, and applies the result', async () => {
    let open!: (s: MediaStream) => void;
    media.answer = () => new Promise((resolve) => (open = resolve));
    const { onComplete } = await toListening();
    expect(step()).toBe('listening');
    expect([text('.title'), text('.countdown'), text('.hint')]).toEqual([
      'Speak Normally...',
      '10s',
      'Talk as you normally would. Read something aloud, or count out loud — whatever feels natural.',
    ]);
    expect(buttons()).toEqual([]);
    expect(media.getUserMedia).toHaveBeenCalledWith({ audio: { autoGainControl: false }, video: false });

    // Waiting for permission does not count.
    for (let i = 0; i < 5; i++) tick();
    expect(text('.countdown')).toBe('10s');
    expect(frames.size).toBe(0);

    open(media.stream());
    await settle();
    const [context] = cap.contexts;
    expect([context.state, context.analyser.fftSize, context.analyser.smoothingTimeConstant]).toEqual([
      'running',
      256,
      0.65,
    ]);
    expect(context.connectedToAnalyser).toBe(true);

    cap.levels = [5, 6, 81, 90, 0, 3, 70];
    runFrames(2);
    // The meter shows the raw level of the last frame (6), unsmoothed.
    expect((q('.meterFill') as HTMLElement).style.width).toBe(`${displayScale(6)}%`);
    runFrames(1);
    expect((q('.meterFill') as HTMLElement).style.background).toBe('#ff1744');
    runFrames(4);

    const shown: (string | null)[] = [text('.countdown')];
    for (let i = 0; i < 10; i++) {
      tick();
      shown.push(step() === 'listening' ? text('.countdown') : step()!);
    }
    expect(shown).toEqual(['10s', '9s', '8s', '7s', '6s', '5s', '4s', '3s', '2s', '1s', 'result']);
    expectAllReleased();

    const kept = [6, 81, 90, 70];
    const values = [...document.querySelectorAll('.resultValue')].map((el) => Number(el.textContent));
    expect(values).toEqual([62, suggestThreshold(kept)]);
    expect([...document.querySelectorAll('.resultLabel')].map((el) => el.textContent)).toEqual([
      'Your Average Level',
      'Suggested Limit',
    ]);
    expect(text('.title')).toBe('Calibration Complete');
    expect(buttons()).toEqual(['primary:Use This Setting', 'secondary:Redo', 'secondary:Set Manually']);

    press('Use This Setting');
    expect([store().threshold, store().isCalibrated]).toEqual([suggestThreshold(kept), true]);
    expect(onComplete).toHaveBeenCalledOnce();
    // The limit reaches the settings file only through a later save elsewhere.
    expect(invoke).not.toHaveBeenCalled();
  });

  it('shows 0 and 70 when nothing rose above 5, and "Redo" listens afresh without the earlier samples', async () => {
    act(() => store().setThreshold(55));
    await toListening();
    listen([0, 5, 5, 2]);
    expect([...document.querySelectorAll('.resultValue')].map((el) => el.textContent)).toEqual(['0', '70']);

    press('Redo');
    expect([step(), text('.countdown')]).toEqual(['listening', '10s']);
    await settle();
    expect(cap.contexts).toHaveLength(2);
    listen([40, 41]);
    expect([...document.querySelectorAll('.resultValue')].map((el) => Number(el.textContent))).toEqual([
      41,
      suggestThreshold([40, 41]),
    ]);
    expectAllReleased();

    press('Set Manually');
    expect([store().threshold, store().isCalibrated]).toEqual([55, true]);
  });

  it('accepting the fallback sets the limit to 70', async () => {
    act(() => store().setThreshold(55));
    await toListening();
    listen([]);
    press('Use This Setting');
    expect(store().threshold).toBe(70);
  });

  it('listens on the microphone chosen on the how page, held in the store only', async () => {
    const view = render(<CalibrationWizard onComplete={() => {}} />);
    press('Next');
    await settle();
    const select = view.container.querySelector('select')!;
    select.value = 'b';
    fireEvent.change(select);
    expect(store().selectedMic).toBe('b');
    press('Next');
    press('Skip');
    await settle();
    expect(media.getUserMedia).toHaveBeenLastCalledWith({
      audio: { deviceId: { exact: 'b' }, autoGainControl: false },
      video: false,
    });
    expect(invoke).not.toHaveBeenCalled();
  });

  it.each([
    { name: 'access is refused', refuse: true, resumeFails: false },
    { name: 'the audio context cannot run', refuse: false, resumeFails: true },
  ])('goes back to the how page with the error and holds nothing open when $name', async ({ refuse, resumeFails }) => {
    if (refuse) media.answer = () => Promise.reject(new DOMException('Permission denied', 'NotAllowedError'));
    cap.resumeFails = resumeFails;
    await toListening();
    expect(step()).toBe('how');
    expect(text('[role="alert"]')).toBe('Microphone access denied. Please allow mic permissions.');
    expectAllReleased();
    expect(store().isCalibrated).toBe(false);

    // The next attempt clears the error and can succeed.
    media.answer = async () => media.stream();
    cap.resumeFails = false;
    press('Next');
    expect(q('[role="alert"]')).toBeNull();
    press('Skip');
    await settle();
    runFrames(2);
    expect([step(), cap.reads, vi.getTimerCount()]).toEqual(['listening', 2, 1]);
  });

  it('releases everything when removed while listening', async () => {
    const { view } = await toListening();
    runFrames(3);
    expect([cap.reads, vi.getTimerCount()]).toEqual([3, 1]);
    view.unmount();
    expectAllReleased();
  });

  it('closes a microphone that opens only after the wizard has gone', async () => {
    let open!: (s: MediaStream) => void;
    media.answer = () => new Promise((resolve) => (open = resolve));
    const { view } = await toListening();
    view.unmount();
    open(media.stream());
    await settle();
    expect(cap.contexts).toHaveLength(0);
    expect(cap.tracks[0].stop).toHaveBeenCalled();
    expectAllReleased();
  });
});

describe('calibrationResult', () => {
  it.each([
    { samples: [], result: { averageLevel: 0, suggestedLimit: 70 } },
    { samples: [50], result: { averageLevel: 50, suggestedLimit: suggestThreshold([50]) } },
    { samples: [60, 60, 60], result: { averageLevel: 60, suggestedLimit: suggestThreshold([60, 60, 60]) } },
    // 60.5 rounds half up.
    { samples: [60, 61], result: { averageLevel: 61, suggestedLimit: suggestThreshold([60, 61]) } },
  ])('$samples → $result', ({ samples, result }) => {
    expect(calibrationResult(samples)).toEqual(result);
  });

  it('passes a single sample unchanged to the rule, which answers 70', () => {
    expect(calibrationResult([88]).suggestedLimit).toBe(70);
  });
});
