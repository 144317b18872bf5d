// The session summary: grading, comparison, zone shares, advice, target, limit slider, challenge, actions, log.
import { act, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  installManualClock,
  loadSessionHistory,
  sessionStore,
  setClock,
  type SessionRecord,
  type ZoneTime,
} from '../engine';
import { scoreColor } from '../flows/scoreColor';
import { logStoppedSession } from '../flows/sessionLog';
import { SessionSummary } from '../flows/SessionSummary';
import { adviceKey, gradeKey, sponsorContext } from '../flows/summaryRules';
import { t } from '../text';
import { invokeCommand } from '../host/invokeCommand';
import { resetSessionStore, update } from './viewStore';
import { scheduleSave } from '../shell/settings';

vi.mock('../host/invokeCommand', () => ({ invokeCommand: vi.fn(async () => null) }));
const invoke = vi.mocked(invokeCommand);

const HISTORY_KEY = 'murmelo_session_history';
const T0 = Date.parse('2025-01-31T14:05:09.123Z');

beforeEach(() => {
  resetSessionStore();
  localStorage.clear();
  invoke.mockClear();
  installManualClock(T0);
});
afterEach(() => {
  setClock(null);
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

/** Puts a finished session in the store; its length is the sum of the zone seconds. */
function finishSession(zones: Partial<ZoneTime>, extra: Record<string, unknown> = {}) {
  const zoneTime = { SILENT: 0, QUIET: 0, GOOD: 0, LOUD: 0, TOO_LOUD: 0, ...zones };
  const sessionSeconds = Object.values(zoneTime).reduce((a, b) => a + b, 0);
  update(() => sessionStore.setState({ zoneTime, sessionSeconds, ...extra }));
}

/** A session of 125 s scoring exactly `score` (GOOD earns 1.25 points a per cent; LOUD counts nothing). */
const sessionScoring = (score: number, extra: Record<string, unknown> = {}) =>
  finishSession({ GOOD: score, LOUD: 125 - score }, extra);

function storeHistory(records: Partial<SessionRecord>[]) {
  const full = records.map((r) => ({
    date: '2025-01-30T10:00:00.000Z',
    score: 50,
    durationSeconds: 60,
    bestStreak: 0,
    threshold: 70,
    ...r,
  }));
  localStorage.setItem(HISTORY_KEY, JSON.stringify(full));
}

/** Stops the session as the shell does (which logs it) and shows its summary. */
function showSummary() {
  logStoppedSession();
  const onClose = vi.fn();
  const view = render(<SessionSummary onClose={onClose} onLimitChange={scheduleSave} />);
  const q = (selector: string) => view.container.querySelector(selector) as HTMLElement | null;
  const text = (selector: string) => q(selector)?.textContent ?? null;
  const button = (label: string) =>
    [...view.container.querySelectorAll('button')].find((b) => b.textContent === label)!;
  return { view, onClose, q, text, button };
}

describe('grade and colour', () => {
  it.each([
    [90, 'Excellent', '#76ff03'],
    [89, 'Great', '#76ff03'],
    [75, 'Great', '#76ff03'],
    [74, 'Good', '#ffc107'],
    [60, 'Good', '#ffc107'],
    [59, 'Needs Work', '#ffc107'],
    [50, 'Needs Work', '#ffc107'],
    [49, 'Needs Work', '#ff1744'],
    [40, 'Needs Work', '#ff1744'],
    [39, 'Keep Practicing', '#ff1744'],
  ])('score %i is "%s" in %s', (score, grade, color) => {
    expect([t(gradeKey(score)), scoreColor(score)]).toEqual([grade, color]);
    sessionScoring(score);
    const { q } = showSummary();
    expect([q('.scoreValue')?.textContent, q('.scoreLabel')?.textContent]).toEqual([String(score), grade]);
    expect(q('.scoreValue')?.getAttribute('style')).toContain(color);
    expect(q('.scoreLabel')?.getAttribute('style')).toContain(color);
  });
});

describe('the session log', () => {
  it('shows the first session as its stop logged it, appends nothing on redraws, and compares with nothing', () => {
    sessionScoring(80, { bestStreak: 75, threshold: 65 });
    const { view, text, q } = showSummary();
    for (const v of [60, 61, 62]) {
      const slider = q('input[type="range"]') as HTMLInputElement;
      slider.value = String(v);
      fireEvent.input(slider);
    }
    view.rerender(<SessionSummary onClose={() => undefined} onLimitChange={scheduleSave} />);
    expect(loadSessionHistory()).toEqual([
      { date: '2025-01-31T14:05:09.123Z', score: 80, durationSeconds: 125, bestStreak: 75, threshold: 65 },
    ]);
    expect(text('.scoreDelta')).toBeNull();
    expect(view.container.querySelectorAll('.delta')).toHaveLength(0);
  });

  it('logs nothing for a session that counted no time', () => {
    showSummary();
    expect(localStorage.getItem(HISTORY_KEY)).toBeNull();
  });

  it('appends again for a later summary, with the totals as they stand', () => {
    sessionScoring(80);
    showSummary().view.unmount();
    sessionScoring(90);
    const { text } = showSummary();
    expect(loadSessionHistory().map((r) => r.score)).toEqual([80, 90]);
    expect(text('.scoreDelta')).toBe('+10 vs last');
  });
});

describe('comparison with the previous session', () => {
  const deltas = (container: Element) =>
    [...container.querySelectorAll('.delta')].map((d) => [d.textContent, d.getAttribute('style')]);

  it('shows the differences on the first display: better score, shorter duration, same best streak', () => {
    storeHistory([{ score: 93, durationSeconds: 167, bestStreak: 40 }]);
    sessionScoring(98, { bestStreak: 40 });
    const { view, q } = showSummary();
    expect(q('.scoreDelta')?.textContent).toBe('+5 vs last');
    expect(q('.scoreDelta')?.getAttribute('style')).toContain('#76ff03');
    expect(deltas(view.container)).toEqual([
      ['-42s', expect.stringContaining('#ff1744')],
      ['=s', expect.stringContaining('var(--text-muted)')],
    ]);
  });

  it('shows an equal score as "= vs last" in the muted colour and a lower one in red', () => {
    storeHistory([{ score: 98 }, { score: 10 }]);
    sessionScoring(98);
    const first = showSummary();
    expect(first.q('.scoreDelta')?.textContent).toBe('+88 vs last');
    first.view.unmount();
    storeHistory([{ score: 98 }]);
    const equal = showSummary();
    expect(equal.q('.scoreDelta')?.textContent).toBe('= vs last');
    expect(equal.q('.scoreDelta')?.getAttribute('style')).toContain('var(--text-muted)');
    equal.view.unmount();
    storeHistory([{ score: 99 }]);
    expect(showSummary().q('.scoreDelta')?.textContent).toBe('-1 vs last');
  });

  it('shows no comparison when the history cannot be read', () => {
    localStorage.setItem(HISTORY_KEY, '{not json');
    sessionScoring(80);
    const { view, q } = showSummary();
    expect(q('.scoreDelta')).toBeNull();
    expect(view.container.querySelectorAll('.delta')).toHaveLength(0);
  });
});

describe('figures, zones, advice and target', () => {
  it('shows the four figures and one row per zone with rounded shares in the zone colours', () => {
    finishSession({ QUIET: 50, GOOD: 50, LOUD: 20, TOO_LOUD: 5 }, { peakLevel: 86.5, tooLoudCount: 3, bestStreak: 75 });
    const { view } = showSummary();
    const figures = [...view.container.querySelectorAll('.stat')].map((s) => [
      s.children[0].textContent,
      s.children[1].textContent,
    ]);
    expect(figures).toEqual([
      ['02:05', 'Duration'],
      ['87', 'Peak'],
      ['3', 'Too Loud'],
      ['01:15', 'Best Streak'],
    ]);
    const rows = [...view.container.querySelectorAll('.zoneRow')].map((row) => [
      row.querySelector('.zoneName')?.textContent,
      (row.querySelector('.zoneFill') as HTMLElement).style.width,
      row.querySelector('.zonePct')?.textContent,
    ]);
    expect(rows).toEqual([
      ['SILENT', '0%', '0%'],
      ['QUIET', '40%', '40%'],
      ['GOOD', '40%', '40%'],
      ['LOUD', '16%', '16%'],
      ['TOO LOUD', '4%', '4%'],
    ]);
    expect(view.container.querySelector('.zoneName')?.getAttribute('style')).toContain('#2ecc71');
  });

  it('counts 79.6 % in Good/Quiet as the target hit, while the advice still sees 79.6', () => {
    finishSession({ QUIET: 99, GOOD: 100, LOUD: 51 }, { bestStreak: 60 });
    const { q } = showSummary();
    expect(q('.target')?.textContent).toBe('Target hit! You stayed in the Good zone 80% of the time.');
    expect(q('.target strong')?.textContent).toBe('80%');
    expect(q('.tip')?.textContent).toBe(t('summary.tipDefault'));
  });

  it('shows the goal line below the target', () => {
    finishSession({ GOOD: 50, LOUD: 50 }, { bestStreak: 60 });
    expect(showSummary().text('.target')).toBe('Goal: stay in Good/Quiet zone 80%+ of the time. You reached 50%.');
  });

  const base = { sessionSeconds: 100, tooLoudCount: 0, bestStreak: 60 };
  const zones = (z: Partial<ZoneTime>): ZoneTime => ({ SILENT: 0, QUIET: 0, GOOD: 0, LOUD: 0, TOO_LOUD: 0, ...z });
  it.each([
    ['too loud over 30 %', { zoneTime: zones({ TOO_LOUD: 31, GOOD: 69 }), tooLoudCount: 20 }, 'summary.tipTooLoudHigh'],
    ['frequent spikes', { zoneTime: zones({ TOO_LOUD: 14, LOUD: 86 }), tooLoudCount: 11 }, 'summary.tipFrequentSpikes'],
    [
      'spikes but 15 % too loud',
      { zoneTime: zones({ TOO_LOUD: 15, LOUD: 85 }), tooLoudCount: 11 },
      'summary.tipDefault',
    ],
    ['exactly 30 % too loud', { zoneTime: zones({ TOO_LOUD: 30, LOUD: 70 }) }, 'summary.tipDefault'],
    ['mostly silent', { zoneTime: zones({ SILENT: 61, GOOD: 39 }), bestStreak: 5 }, 'summary.tipMostlySilent'],
    ['short streaks', { zoneTime: zones({ GOOD: 41, LOUD: 59 }), bestStreak: 29 }, 'summary.tipShortStreaks'],
    [
      'short streaks beat the great session',
      { zoneTime: zones({ GOOD: 90, LOUD: 10 }), bestStreak: 29 },
      'summary.tipShortStreaks',
    ],
    ['great session', { zoneTime: zones({ GOOD: 40, QUIET: 40, LOUD: 20 }) }, 'summary.tipGreatSession'],
    ['otherwise', { zoneTime: zones({ GOOD: 79, LOUD: 21 }) }, 'summary.tipDefault'],
    ['nothing counted', { zoneTime: zones({}), sessionSeconds: 0 }, null],
  ])('advice: %s', (_name, fields, key) => {
    expect(adviceKey({ ...base, peakLevel: 0, threshold: 70, ...fields } as never)).toBe(key);
  });

  it.each([
    [20, 100, 'GOOD'],
    [201, 1000, 'TOO_LOUD'],
    [0, 0, 'GOOD'],
  ])('sponsor context for %i of %i s too loud: %s', (tooLoud, total, context) => {
    expect(sponsorContext({ SILENT: 0, QUIET: 0, GOOD: 0, LOUD: 0, TOO_LOUD: tooLoud }, total)).toBe(context);
  });
});

describe('limit slider', () => {
  const slide = (input: HTMLInputElement, value: number) => {
    input.value = String(value);
    fireEvent.input(input);
  };

  it('moves the store limit at once and sends one complete save 500 ms after the last move', () => {
    vi.useFakeTimers();
    sessionScoring(80, { selectedMic: 'usb-mic', soundAlerts: true, miniPosition: 'top-left' });
    const { q, view } = showSummary();
    const input = q('input[type="range"]') as HTMLInputElement;
    expect([input.min, input.max, input.step, input.value]).toEqual(['30', '100', '1', '70']);
    for (const v of [65, 60, 55, 52]) {
      slide(input, v);
      expect(sessionStore.getState().threshold).toBe(v);
      vi.advanceTimersByTime(100);
    }
    expect(q('.thresholdLabel')?.textContent).toBe('Limit: 52 — slide to adjust');
    view.unmount();
    vi.advanceTimersByTime(399);
    expect(invoke).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(invoke.mock.calls).toEqual([
      [
        'save_config',
        {
          config: {
            threshold: 52,
            selected_mic: 'usb-mic',
            mini_mode_default: false,
            sound_alerts: true,
            mini_position: 'top-left',
          },
        },
      ],
    ]);
  });

  it('shows a limit below 30 unchanged in the label while the handle rests at 30', () => {
    update((st) => st.setThreshold(25));
    sessionScoring(80);
    const { q } = showSummary();
    const input = q('input[type="range"]') as HTMLInputElement;
    expect([q('.thresholdLabel')?.textContent, input.value]).toEqual(['Limit: 25 — slide to adjust', '30']);
    slide(input, 45);
    expect(sessionStore.getState().threshold).toBe(45);
  });
});

describe('challenge', () => {
  it('offers 3 less after three sessions of 70+, and again after each acceptance until below 30', () => {
    storeHistory([{ score: 70 }, { score: 71 }]);
    update((st) => st.setThreshold(40));
    sessionScoring(90);
    const { q, button } = showSummary();
    const offers: (string | null)[] = [];
    for (let i = 0; i < 4; i++) {
      offers.push(q('.goalText strong')?.textContent ?? null);
      if (!q('.goalSuggestion')) break;
      fireEvent.click(button('Accept Challenge'));
    }
    expect(offers).toEqual(['37', '34', '31', null]);
    expect(sessionStore.getState().threshold).toBe(31);
    expect(q('.thresholdLabel')?.textContent).toBe('Limit: 31 — slide to adjust');
    expect(q('.goalText')).toBeNull();
    expect(invoke).not.toHaveBeenCalled();
  });

  it('offers nothing when one of the last three scored under 70', () => {
    storeHistory([{ score: 90 }, { score: 69 }]);
    sessionScoring(90);
    expect(showSummary().q('.goalSuggestion')).toBeNull();
  });
});

describe('actions', () => {
  it('"New Session" resets the counters and closes; "Done" only closes', () => {
    sessionScoring(80, { tooLoudCount: 2 });
    const done = showSummary();
    fireEvent.click(done.button('Done'));
    expect(done.onClose).toHaveBeenCalledOnce();
    expect(sessionStore.getState().sessionSeconds).toBe(125);
    done.view.unmount();

    const fresh = showSummary();
    fireEvent.click(fresh.button('New Session'));
    expect(fresh.onClose).toHaveBeenCalledOnce();
    expect([sessionStore.getState().sessionSeconds, sessionStore.getState().tooLoudCount]).toEqual([0, 0]);
    expect(sessionStore.getState().isActive).toBe(false);
  });

  function stubClipboard(writeText: (text: string) => Promise<void>) {
    const clipboard = { writeText: vi.fn(writeText) };
    vi.stubGlobal('navigator', { ...navigator, clipboard });
    return clipboard;
  }

  it('copies the four result lines and reads "Copied!" for 2 s', async () => {
    vi.useFakeTimers();
    const clipboard = stubClipboard(async () => undefined);
    finishSession({ QUIET: 50, GOOD: 50, LOUD: 20, TOO_LOUD: 5 }, { tooLoudCount: 3, bestStreak: 75 });
    const { button, view } = showSummary();
    await act(async () => {
      fireEvent.click(button('Copy Results'));
    });
    expect(clipboard.writeText).toHaveBeenCalledWith(
      'Murmelo Session — Score: 98 (Excellent)\n' +
        'Duration: 02:05 | Best Streak: 01:15\n' +
        'Good Zone: 80% | Too Loud: 3 times\n' +
        'Threshold: 70',
    );
    const copyButton = view.container.querySelector('.copyBtn')!;
    expect(copyButton.textContent).toBe('Copied!');
    act(() => {
      vi.advanceTimersByTime(1999);
    });
    expect(copyButton.textContent).toBe('Copied!');
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(copyButton.textContent).toBe('Copy Results');
  });

  it('leaves the copy button as it was when the clipboard refuses', async () => {
    stubClipboard(async () => {
      throw new DOMException('Write permission denied.', 'NotAllowedError');
    });
    sessionScoring(80);
    const { button, view } = showSummary();
    await act(async () => {
      fireEvent.click(button('Copy Results'));
    });
    expect(view.container.querySelector('.copyBtn')?.textContent).toBe('Copy Results');
  });
});
