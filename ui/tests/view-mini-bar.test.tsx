// The mini bar as the page decides it: the record the host's bar draws (buttons, badge, timer, tier, sponsor,
// every text), the clicks and keys that come back from it, and the sponsor row's schedule on a moved clock
// with the heights it asks the host for.
import { act, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionStore, useSession } from '../engine';
import { chooseLanguage, initText } from '../text';
import { invokeCommand } from '../host/invokeCommand';
import { formatMiniClock, MiniBar, type MiniBarMessage, type MiniBarRecord } from '../flows/MiniBar';
import { de } from '../text/de';
import { resetSessionStore, update } from './viewStore';

vi.mock('../host/invokeCommand', () => ({ invokeCommand: vi.fn(async () => null) }));

const calls = () => vi.mocked(invokeCommand).mock.calls.map(([name, args]) => ({ name, args }));
const miniModeCalls = () =>
  calls()
    .filter((c) => c.name === 'set_mini_mode')
    .map((c) => c.args);
const barCalls = () =>
  calls().filter((c) => c.name === 'set_mini_bar') as unknown as { args: { state: MiniBarRecord; channel: unknown } }[];
/** The record the host's bar shows now. */
const shown = () => barCalls().at(-1)?.args.state;
/** A click or key in the host's bar, delivered as the host's channel delivers it. */
const fromBar = (message: MiniBarMessage) =>
  act(() => (barCalls().at(-1)!.args.channel as { onmessage(m: MiniBarMessage): void }).onmessage(message));

function actions() {
  return { onStart: vi.fn(), onStop: vi.fn(), onPause: vi.fn(), onResume: vi.fn() };
}

/** The shell's part in mini mode: the bar only while the store says so, as the shell renders it. */
function Face(props: ReturnType<typeof actions>) {
  const mini = useSession((s) => s.isMiniMode);
  return mini ? <MiniBar {...props} /> : <div class="main-view" />;
}

/** Renders and lets the bar's channel open (the bridge module loads on first use). */
async function show(ui: preact.JSX.Element) {
  render(ui);
  await act(async () => {
    await vi.dynamicImportSettled();
  });
}

beforeEach(() => {
  vi.stubGlobal('navigator', { ...navigator, languages: ['en-US'], language: 'en-US' });
  initText();
  resetSessionStore();
  vi.mocked(invokeCommand).mockClear();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('the record the host draws', () => {
  const english = {
    expand: 'Click to expand (Esc)',
    start: 'Start',
    stop: 'Stop',
    pause: 'Pause',
    resume: 'Resume',
    visit: 'Visit',
    dismiss: 'Dismiss',
  };

  it.each([
    {
      state: 'idle',
      set: () => undefined,
      expect: { isActive: false, isPaused: false, badge: 'SILENT', zone: 'SILENT' },
    },
    {
      state: 'running',
      set: () => {
        sessionStore.getState().setActive(true);
        sessionStore.getState().setLevel(50);
        sessionStore.setState({ sessionSeconds: 247 });
      },
      expect: { isActive: true, isPaused: false, badge: 'GOOD', zone: 'GOOD', sessionSeconds: 247, level: 0 },
    },
    {
      state: 'paused',
      set: () => {
        sessionStore.getState().setActive(true);
        sessionStore.getState().setLevel(50);
        sessionStore.getState().setPaused(true);
      },
      expect: { isActive: true, isPaused: true, badge: 'PAUSED', zone: 'GOOD' },
    },
    {
      state: 'too loud at tier 3',
      set: () => {
        sessionStore.getState().setActive(true);
        sessionStore.getState().setLevel(95);
        sessionStore.setState({ effectiveTier: 3 });
      },
      expect: { badge: 'TOO LOUD', zone: 'TOO_LOUD', tier: 3 },
    },
  ])('$state', async ({ set, expect: fields }) => {
    update(set);
    await show(<MiniBar {...actions()} />);
    expect(shown()).toMatchObject({ ...fields, text: english, sponsor: null, badgeTone: 'zone', badgeTooltip: '' });
  });

  it('sends a record when something it shows changes, never per level of a running session', async () => {
    update((s) => s.setActive(true));
    await show(<MiniBar {...actions()} />);
    const before = barCalls().length;
    // Levels within one zone change nothing the host does not draw itself.
    update((s) => {
      for (const level of [50, 52, 55, 51]) s.setLevel(level);
    });
    const afterLevels = barCalls().length;
    update(() => sessionStore.setState({ sessionSeconds: 3 }));
    expect([afterLevels - before, barCalls().length - afterLevels]).toEqual([1, 1]);
    expect(shown()).toMatchObject({ zone: 'GOOD', sessionSeconds: 3 });
  });

  it('an idle bar carries the store level, which the host has no capture to take from', async () => {
    update((s) => s.setLevel(40));
    await show(<MiniBar {...actions()} />);
    expect(shown()!.level).toBe(40);
  });

  it('speaks the chosen language', async () => {
    await act(async () => {
      await chooseLanguage('de');
    });
    update((s) => {
      s.setActive(true);
      s.setPaused(true);
    });
    await show(<MiniBar {...actions()} />);
    expect(shown()).toMatchObject({
      badge: de.app.paused,
      text: { start: de.app.start, resume: de.app.resume, expand: de.app.expandTooltip, visit: de.sponsor.visit },
    });
    await act(async () => {
      await chooseLanguage('system');
    });
  });

  it.each([
    [0, '0:00'],
    [59, '0:59'],
    [247, '4:07'],
    [3725, '62:05'],
  ])('%i seconds read %s', (seconds, text) => {
    expect(formatMiniClock(seconds)).toBe(text);
  });
});

describe('clicks and keys from the host bar', () => {
  it('a click on the bar leaves mini mode and asks the host to restore the window', async () => {
    update(() => sessionStore.setState({ isMiniMode: true }));
    await show(<Face {...actions()} />);
    fromBar({ action: 'expand' });
    expect(sessionStore.getState().isMiniMode).toBe(false);
    expect(document.querySelector('.main-view')).not.toBeNull();
    expect(miniModeCalls()).toEqual([{ active: false }]);
  });

  it.each([
    { action: 'start', called: 'onStart' },
    { action: 'stop', called: 'onStop' },
    { action: 'pause', called: 'onPause' },
    { action: 'resume', called: 'onResume' },
  ] as const)('$action runs $called and stays in mini mode', async ({ action, called }) => {
    update(() => sessionStore.setState({ isMiniMode: true }));
    const a = actions();
    await show(<Face {...a} />);
    fromBar({ action });
    const ran = Object.entries(a)
      .filter(([, fn]) => fn.mock.calls.length > 0)
      .map(([name]) => name);
    expect(ran).toEqual([called]);
    expect(sessionStore.getState().isMiniMode).toBe(true);
    expect(miniModeCalls()).toEqual([]);
  });

  it('a key pressed in the bar reaches the window key handling as a press in the page would', async () => {
    await show(<MiniBar {...actions()} />);
    const seen: { key: string; repeat: boolean }[] = [];
    const listen = (e: KeyboardEvent) => seen.push({ key: e.key, repeat: e.repeat });
    window.addEventListener('keydown', listen);
    fromBar({ key: 'Escape', repeat: false });
    fromBar({ key: ' ', repeat: true });
    window.removeEventListener('keydown', listen);
    expect(seen).toEqual([
      { key: 'Escape', repeat: false },
      { key: ' ', repeat: true },
    ]);
  });
});

describe('sponsor row schedule', () => {
  const bar44 = { active: true, position: 'top-right', height: 44 };
  const bar84 = { active: true, position: 'top-right', height: 84 };
  const row = () => shown()?.sponsor ?? null;
  const line = () => (row() ? `${row()!.brand} — ${row()!.title}` : null);
  const advance = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

  beforeEach(() => {
    vi.useFakeTimers({ now: new Date('2026-03-01T12:00:00Z') });
    update(() => sessionStore.setState({ isMiniMode: true }));
  });

  it('shows the row 1 s after the bar appears for 15 s, and again 300 s after the last showing', async () => {
    await show(<Face {...actions()} />);
    advance(999);
    expect(row()).toBeNull();
    expect(miniModeCalls()).toEqual([]);

    advance(1);
    expect(miniModeCalls()).toEqual([bar84]);
    // The rotation's first step moves to its second entry.
    expect(line()).toBe('Calm Voice — Keep your volume steady when the game gets loud');

    advance(14_999);
    expect(row()).not.toBeNull();
    advance(1);
    expect(row()).toBeNull();
    expect(miniModeCalls()).toEqual([bar84, bar44]);

    advance(300_000 - 16_000);
    expect(miniModeCalls()).toEqual([bar84, bar44]);
    advance(1000);
    expect(miniModeCalls()).toEqual([bar84, bar44, bar84]);
    expect(line()).toContain('Vocal Warm-Ups');
  });

  it('a dismiss at 5 s shrinks the window at once and nothing follows at 16 s', async () => {
    await show(<Face {...actions()} />);
    advance(5000);
    fromBar({ action: 'dismissSponsor' });
    expect(row()).toBeNull();
    expect(miniModeCalls()).toEqual([bar84, bar44]);
    expect(sessionStore.getState().isMiniMode).toBe(true);
    advance(11_000);
    expect(miniModeCalls()).toEqual([bar84, bar44]);
  });

  it('a click on the row opens the tagged link, shrinks the window and cancels the hide', async () => {
    await show(<Face {...actions()} />);
    advance(3000);
    fromBar({ action: 'openSponsor' });
    expect(calls().find((c) => c.name === 'plugin:shell|open')?.args).toEqual({
      path: 'https://example.com/calm-voice?utm_source=murmelo&utm_medium=mini&utm_campaign=calm-voice',
    });
    expect(row()).toBeNull();
    advance(20_000);
    expect(miniModeCalls()).toEqual([bar84, bar44]);
  });

  it('leaving while the row shows sends only the leave request, and nothing after it', async () => {
    await show(<Face {...actions()} />);
    advance(5000);
    fromBar({ action: 'expand' });
    expect(document.querySelector('.main-view')).not.toBeNull();
    advance(600_000);
    expect(miniModeCalls()).toEqual([bar84, { active: false }]);
  });

  it('asks for the corner the store names at the moment of each call', async () => {
    await show(<Face {...actions()} />);
    advance(1000);
    update(() => sessionStore.setState({ miniPosition: 'top-left' }));
    advance(15_000);
    expect(miniModeCalls()).toEqual([bar84, { ...bar44, position: 'top-left' }]);
  });

  it('follows the remote feed that arrives while the row shows and opens its entry with medium mini', async () => {
    vi.stubEnv('VITE_SPONSOR_FEED_ORIGIN', 'https://feed.test');
    const entry = (id: string) => ({
      id,
      brand: `Brand ${id}`,
      title: `Title ${id}`,
      description: 'd',
      url: `https://shop.test/${id}`,
      icon: 'gear',
      category: 'gear',
      contextZones: ['SILENT'],
      priority: 1,
    });
    let answer: (r: Response) => void = () => undefined;
    vi.stubGlobal(
      'fetch',
      vi.fn(() => new Promise<Response>((resolve) => (answer = resolve))),
    );
    try {
      await show(<Face {...actions()} />);
      advance(1000);
      expect(line()).toContain('Calm Voice');
      await act(async () => {
        answer(new Response(JSON.stringify({ sponsors: [entry('r1'), entry('r2')], settings: { v: 1 } })));
        await vi.advanceTimersByTimeAsync(0);
      });
      expect(line()).toBe('Brand r1 — Title r1');
      advance(14_999);
      expect(row()).not.toBeNull();
      fromBar({ action: 'openSponsor' });
      expect(calls().find((c) => c.name === 'plugin:shell|open')?.args).toEqual({
        path: 'https://shop.test/r1?utm_source=murmelo&utm_medium=mini&utm_campaign=r1',
      });
    } finally {
      vi.unstubAllEnvs();
      localStorage.clear();
    }
  });

  it('a new bar starts from scratch: a sponsor one second after entering again', async () => {
    await show(<Face {...actions()} />);
    advance(2000);
    update((s) => s.toggleMiniMode());
    update((s) => s.toggleMiniMode());
    vi.mocked(invokeCommand).mockClear();
    advance(1000);
    expect(miniModeCalls()).toEqual([bar84]);
  });
});
