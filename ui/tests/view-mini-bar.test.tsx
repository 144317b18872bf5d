// The mini bar: its faces (buttons, meter, badge, timer, alert classes), its clicks, and the sponsor row's
// schedule on a moved clock with the heights it asks the host for.
import { act, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { displayScale, sessionStore, useSession } from '../engine';
import { initText } from '../text';
import { invokeCommand } from '../host/invokeCommand';
import { formatMiniClock, MiniBar } from '../views/MiniBar';
import { resetSessionStore, update } from './viewStore';

vi.mock('../host/invokeCommand', () => ({ invokeCommand: vi.fn(async () => null) }));

const calls = () => vi.mocked(invokeCommand).mock.calls.map(([name, args]) => ({ name, args }));
const miniModeCalls = () =>
  calls()
    .filter((c) => c.name === 'set_mini_mode')
    .map((c) => c.args);
const q = (selector: string) => document.querySelector(selector);

function actions() {
  return { onStart: vi.fn(), onStop: vi.fn(), onPause: vi.fn(), onResume: vi.fn() };
}

/** The shell's part in mini mode: the bar only while the store says so, as the shell renders it. */
function Face(props: ReturnType<typeof actions>) {
  const mini = useSession((s) => s.isMiniMode);
  return mini ? <MiniBar {...props} /> : <div class="main-view" />;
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

describe('faces', () => {
  const badge = () => q('.zoneBadge')!;
  const buttons = () =>
    [...document.querySelectorAll('.bar button')].map((b) => ({
      title: b.getAttribute('title'),
      class: b.getAttribute('class'),
      shape: b.querySelector('polygon')
        ? `triangle ${b.querySelector('polygon')!.getAttribute('points')}`
        : [...b.querySelectorAll('rect')]
            .map((r) => ['x', 'y', 'width', 'height', 'rx'].map((a) => r.getAttribute(a)).join(' '))
            .join(' | '),
    }));

  it('idle: the start triangle alone, the zone name, no timer', () => {
    render(<MiniBar {...actions()} />);
    expect(buttons()).toEqual([{ title: 'Start', class: 'toggleBtn', shape: 'triangle 2,0 10,5 2,10' }]);
    expect(badge().textContent).toBe('SILENT');
    expect(q('.timer')).toBeNull();
    expect(q('.bar')!.getAttribute('title')).toBe('Click to expand (Esc)');
  });

  it('running: stop square, pause bars, the zone name and the unpadded clock', () => {
    update((s) => {
      s.setActive(true);
      s.setLevel(50);
      sessionStore.setState({ sessionSeconds: 247 });
    });
    render(<MiniBar {...actions()} />);
    expect(buttons()).toEqual([
      { title: 'Stop', class: 'toggleBtn toggleActive', shape: '1 1 8 8 1' },
      { title: 'Pause', class: 'toggleBtn', shape: '1 1 3 8 0.5 | 6 1 3 8 0.5' },
    ]);
    expect(badge().textContent).toBe('GOOD');
    expect(q('.timer')!.textContent).toBe('4:07');
  });

  it('paused: "PAUSED" in the zone colour and the resume triangle', () => {
    update((s) => {
      s.setActive(true);
      s.setLevel(50);
      s.setPaused(true);
    });
    render(<MiniBar {...actions()} />);
    expect(buttons()[1]).toEqual({ title: 'Resume', class: 'toggleBtn togglePaused', shape: 'triangle 2,0 10,5 2,10' });
    expect(badge().textContent).toBe('PAUSED');
    expect((badge() as HTMLElement).style.color).toBe(sessionStore.getState().zone.color);
  });

  it('fills the meter by displayScale in the zone colour and follows the level', () => {
    // The fill ends where the cover over the rest of the meter begins: on the whole pixel a fill as wide as
    // the displayed level would end at, here in a meter 140 px wide from x = 65.
    const box = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue(new DOMRect(65, 1, 140, 42));
    const fillEnd = () => {
      const fill = q('.fill') as HTMLElement;
      const cover = q('.cover') as HTMLElement | null;
      return cover ? Number(/translateX\((.*)px\)/.exec(cover.style.transform)![1]) : parseFloat(fill.style.width);
    };
    update((s) => s.setLevel(50));
    render(<MiniBar {...actions()} />);
    const fill = q('.fill') as HTMLElement;
    const zone = sessionStore.getState().zone;
    expect(fill.style.background).toBe(zone.color);
    expect(fill.style.boxShadow).toBe(`0 0 8px ${zone.color}80`);
    expect(fillEnd()).toBe(Math.round((140 * displayScale(50)) / 100));
    update((s) => s.setLevel(90));
    expect(fillEnd()).toBe(Math.round((140 * displayScale(90)) / 100));
    // The cover's copy of the fill's end glows in the zone colour too.
    const end = q('.fillEnd') as HTMLElement;
    expect([end.style.background, end.style.boxShadow]).toEqual([fill.style.background, fill.style.boxShadow]);
    // An empty and a full meter are the fill alone, as wide as the level.
    update((s) => s.setLevel(100));
    expect([q('.cover'), fill.style.width]).toEqual([null, '100%']);
    update((s) => s.setLevel(0));
    expect([q('.cover'), fill.style.width]).toEqual([null, '0%']);
    box.mockRestore();
  });

  it.each([
    { tier: 0, alert: 'bar', shadow: '0 0 4px' },
    { tier: 1, alert: 'bar alertTier1', shadow: '0 0 4px' },
    { tier: 2, alert: 'bar alertTier2', shadow: '0 0 12px' },
    { tier: 3, alert: 'bar alertTier3', shadow: '0 0 12px' },
    { tier: 4, alert: 'bar alertTier3', shadow: '0 0 12px' },
  ])('tier $tier: class "$alert", shadow $shadow', ({ tier, alert, shadow }) => {
    update(() => sessionStore.setState({ effectiveTier: tier }));
    render(<MiniBar {...actions()} />);
    const bar = q('.bar') as HTMLElement;
    const color = sessionStore.getState().zone.color;
    expect(bar.getAttribute('class')).toBe(alert);
    expect(bar.style.borderColor).toBe(`${color}40`);
    expect(bar.style.boxShadow).toBe(`${shadow} ${color}${tier >= 2 ? '60' : '20'}`);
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

describe('clicks', () => {
  it('the bar leaves mini mode and asks the host to restore the window', () => {
    update(() => sessionStore.setState({ isMiniMode: true }));
    render(<Face {...actions()} />);
    fireEvent.click(q('.meterWrap')!);
    expect(sessionStore.getState().isMiniMode).toBe(false);
    expect(q('.main-view')).not.toBeNull();
    expect(miniModeCalls()).toEqual([{ active: false }]);
  });

  it.each([
    { state: 'idle', setup: () => undefined, button: 0, called: 'onStart' },
    { state: 'active', setup: () => sessionStore.getState().setActive(true), button: 0, called: 'onStop' },
    { state: 'active', setup: () => sessionStore.getState().setActive(true), button: 1, called: 'onPause' },
    {
      state: 'paused',
      setup: () => {
        sessionStore.getState().setActive(true);
        sessionStore.getState().setPaused(true);
      },
      button: 1,
      called: 'onResume',
    },
  ])('$state: button $button runs $called and stays in mini mode', ({ setup, button, called }) => {
    update(() => {
      sessionStore.setState({ isMiniMode: true });
      setup();
    });
    const a = actions();
    render(<Face {...a} />);
    fireEvent.click(document.querySelectorAll('.bar button')[button]!);
    const ran = Object.entries(a)
      .filter(([, fn]) => fn.mock.calls.length > 0)
      .map(([name]) => name);
    expect(ran).toEqual([called]);
    expect(sessionStore.getState().isMiniMode).toBe(true);
    expect(miniModeCalls()).toEqual([]);
  });
});

describe('sponsor row schedule', () => {
  const bar44 = { active: true, position: 'top-right', height: 44 };
  const bar84 = { active: true, position: 'top-right', height: 84 };
  const row = () => q('.sponsorRow');
  const advance = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

  beforeEach(() => {
    vi.useFakeTimers({ now: new Date('2026-03-01T12:00:00Z') });
    update(() => sessionStore.setState({ isMiniMode: true }));
  });

  it('shows the row 1 s after the bar appears for 15 s, and again 300 s after the last showing', () => {
    render(<Face {...actions()} />);
    advance(999);
    expect(row()).toBeNull();
    expect(miniModeCalls()).toEqual([]);

    advance(1);
    expect(miniModeCalls()).toEqual([bar84]);
    // The rotation's first step moves to its second entry.
    expect(q('.sponsorText')!.textContent).toBe('Calm Voice — Keep your volume steady when the game gets loud');
    expect(q('.sponsorCta')!.textContent).toBe('Visit');
    expect(q('.sponsorDismiss')!.getAttribute('title')).toBe('Dismiss');

    advance(14_999);
    expect(row()).not.toBeNull();
    advance(1);
    expect(row()).toBeNull();
    expect(miniModeCalls()).toEqual([bar84, bar44]);

    advance(300_000 - 16_000);
    expect(miniModeCalls()).toEqual([bar84, bar44]);
    advance(1000);
    expect(miniModeCalls()).toEqual([bar84, bar44, bar84]);
    expect(q('.sponsorText')!.textContent).toContain('Vocal Warm-Ups');
  });

  it('a dismiss at 5 s shrinks the window at once and nothing follows at 16 s', () => {
    render(<Face {...actions()} />);
    advance(5000);
    fireEvent.click(q('.sponsorDismiss')!);
    expect(row()).toBeNull();
    expect(miniModeCalls()).toEqual([bar84, bar44]);
    expect(sessionStore.getState().isMiniMode).toBe(true);
    advance(11_000);
    expect(miniModeCalls()).toEqual([bar84, bar44]);
  });

  it('a click on the row opens the tagged link, shrinks the window and cancels the hide', () => {
    render(<Face {...actions()} />);
    advance(3000);
    fireEvent.click(q('.sponsorText')!);
    expect(calls().find((c) => c.name === 'plugin:shell|open')?.args).toEqual({
      path: 'https://example.com/calm-voice?utm_source=murmelo&utm_medium=mini&utm_campaign=calm-voice',
    });
    expect(row()).toBeNull();
    advance(20_000);
    expect(miniModeCalls()).toEqual([bar84, bar44]);
  });

  it('leaving while the row shows sends only the leave request, and nothing after it', () => {
    render(<Face {...actions()} />);
    advance(5000);
    fireEvent.click(q('.zoneBadge')!);
    expect(q('.main-view')).not.toBeNull();
    advance(600_000);
    expect(miniModeCalls()).toEqual([bar84, { active: false }]);
  });

  it('asks for the corner the store names at the moment of each call', () => {
    render(<Face {...actions()} />);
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
      render(<Face {...actions()} />);
      advance(1000);
      expect(q('.sponsorText')!.textContent).toContain('Calm Voice');
      await act(async () => {
        answer(new Response(JSON.stringify({ sponsors: [entry('r1'), entry('r2')], settings: { v: 1 } })));
        await vi.advanceTimersByTimeAsync(0);
      });
      expect(q('.sponsorText')!.textContent).toBe('Brand r1 — Title r1');
      advance(14_999);
      expect(row()).not.toBeNull();
      fireEvent.click(q('.sponsorText')!);
      expect(calls().find((c) => c.name === 'plugin:shell|open')?.args).toEqual({
        path: 'https://shop.test/r1?utm_source=murmelo&utm_medium=mini&utm_campaign=r1',
      });
    } finally {
      vi.unstubAllEnvs();
      localStorage.clear();
    }
  });

  it('a new bar starts from scratch: a sponsor one second after entering again', () => {
    render(<Face {...actions()} />);
    advance(2000);
    update((s) => s.toggleMiniMode());
    update((s) => s.toggleMiniMode());
    vi.mocked(invokeCommand).mockClear();
    advance(1000);
    expect(miniModeCalls()).toEqual([bar84]);
  });
});
