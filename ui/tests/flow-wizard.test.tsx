// The calibration wizard's pages and its listening run against a stand-in host that streams the levels,
// read by read and tick by tick; the real microphone path runs in the app's sound-server suite.
import { act, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { displayScale, sessionStore, suggestThreshold } from '../engine';
import { calibrationResult } from '../flows/calibrationListener';
import { CalibrationWizard, liveMeterColor } from '../flows/CalibrationWizard';
import { invokeCommand } from '../host/invokeCommand';
import { installFakeHost, source, type FakeHost } from './fakeHost';
import { resetSessionStore } from './viewStore';

vi.mock('../host/invokeCommand', () => ({ invokeCommand: vi.fn(async () => null) }));
const invoke = vi.mocked(invokeCommand);

let host: FakeHost;
const tick = () => act(() => void vi.advanceTimersByTime(1000));
/**
 * Lets awaited promises (microphone, device list) settle: a macrotask runs after all of them. The bridge is
 * loaded on first use, and the test runner may take longer than one macrotask to hand that import over, so a
 * step that first reaches the host waits for what it must have done there.
 */
const settle = async (until: () => boolean = () => true) => {
  // setTimeout stays real here (only intervals are faked), so each turn lets the runner's work in.
  for (let turn = 0; ; turn++) {
    await act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
    if (until()) return;
    if (turn > 2000) throw new Error('the host was never reached');
  }
};
const starts = () => host.names().filter((n) => n === 'capture_start').length;
/** Raw levels as the host streams them; the smoothed half is what the wizard must not use. */
const levels = (...raw: number[]) => act(() => host.levels(...raw.map((r): [number, number] => [r, 99])));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
  resetSessionStore();
  invoke.mockClear();
  host = installFakeHost();
  host.sources = [source('a', 'Headset', true), source('b', 'Desk mic')];
});
afterEach(() => {
  resetSessionStore();
  vi.useRealTimers();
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

/** Nothing of a listening run is left: no timer, and the host's capture closed. */
function expectAllReleased(): void {
  expect(vi.getTimerCount()).toBe(0);
  expect(host.capturing).toBe(false);
}

/** Renders the wizard and walks to the listening page through "Next", "Next" and the exercise's "Skip". */
async function toListening(onComplete = vi.fn()) {
  const view = render(<CalibrationWizard onComplete={onComplete} />);
  press('Next');
  press('Next');
  const before = starts();
  press('Skip');
  await settle(() => starts() > before);
  return { view, onComplete };
}

/** Runs one listening run: the levels, then the ten ticks. */
function listen(raw: number[]): void {
  if (raw.length) levels(...raw);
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
    expect(host.names()).not.toContain('capture_start');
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
    expect(host.names()).not.toContain('capture_start');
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
  it('counts down 10s → 1s only after the microphone opened, keeps raw levels above 5, and applies the result', async () => {
    host.holdStart = true;
    const { onComplete } = await toListening();
    expect(step()).toBe('listening');
    expect([text('.title'), text('.countdown'), text('.hint')]).toEqual([
      'Speak Normally...',
      '10s',
      'Talk as you normally would. Read something aloud, or count out loud — whatever feels natural.',
    ]);
    expect(buttons()).toEqual([]);
    expect(host.startedWith).toBe('default');

    // Waiting for the microphone does not count.
    for (let i = 0; i < 5; i++) tick();
    expect(text('.countdown')).toBe('10s');

    host.openPending();
    await settle();
    levels(5, 6);
    // The meter shows the raw level of the last read (6), unsmoothed.
    expect((q('.meterFill') as HTMLElement).style.width).toBe(`${displayScale(6)}%`);
    levels(81);
    expect((q('.meterFill') as HTMLElement).style.background).toBe('#ff1744');
    levels(90, 0, 3, 70);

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
    await settle(() => starts() === 2);
    expect(starts()).toBe(2);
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
    await settle(() => view.container.querySelector('select') !== null);
    const select = view.container.querySelector('select')!;
    select.value = 'b';
    fireEvent.change(select);
    expect(store().selectedMic).toBe('b');
    press('Next');
    press('Skip');
    await settle(() => starts() === 1);
    expect(host.startedWith).toBe('b');
    expect(invoke).not.toHaveBeenCalled();
  });

  it.each([
    {
      name: 'the chosen microphone is not found',
      fail: 'not_found',
      line: 'The chosen microphone was not found. Plug it in or choose another one.',
    },
    {
      name: 'no sound server runs',
      fail: 'server_gone',
      line: 'The sound server is not running. Murmelo will connect to it as soon as it is back.',
    },
    {
      name: 'the system refuses access',
      fail: 'denied',
      line: 'Microphone access denied. Please allow mic permissions.',
    },
    {
      name: 'the microphone goes away while listening',
      lose: true,
      line: 'The microphone was disconnected, so the session has ended.',
    },
  ])('goes back to the how page with its line and holds nothing open when $name', async ({ fail, lose, line }) => {
    if (fail) host.failStart = { reason: fail };
    await toListening();
    if (lose) act(() => host.end('source_gone'));
    expect(step()).toBe('how');
    expect(text('[role="alert"]')).toBe(line);
    expectAllReleased();
    expect(store().isCalibrated).toBe(false);

    // The next attempt clears the error and can succeed.
    press('Next');
    expect(q('[role="alert"]')).toBeNull();
    press('Skip');
    await settle(() => starts() === 2);
    levels(20, 30);
    expect([step(), host.capturing, vi.getTimerCount()]).toEqual(['listening', true, 1]);
  });

  it('releases everything when removed while listening', async () => {
    const { view } = await toListening();
    expect([host.capturing, vi.getTimerCount()]).toEqual([true, 1]);
    view.unmount();
    expectAllReleased();
  });

  it('closes a microphone that opens only after the wizard has gone', async () => {
    host.holdStart = true;
    const { view } = await toListening();
    view.unmount();
    host.openPending();
    await settle(() => host.names().at(-1) === 'capture_stop');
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
