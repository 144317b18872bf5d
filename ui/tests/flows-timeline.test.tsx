// The session timeline view: columns and their zone parts, the sparse axis, what it says in words, and where
// it shows: the summary of the session just ended and the history panel's rows.
import { cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { loadSessionHistory, sessionStore, type SessionRecord, type ZoneMinute } from '../engine';
import { SESSION_HISTORY_KEY } from '../engine/history';
import { SessionHistoryPanel } from '../flows/SessionHistoryPanel';
import { logStoppedSession } from '../flows/sessionLog';
import { SessionSummary } from '../flows/SessionSummary';
import { SessionTimeline } from '../flows/SessionTimeline';
import { textLayer } from '../text';
import { resetSessionStore, update } from './viewStore';
import { scheduleSave } from '../shell/settings';

afterEach(async () => {
  cleanup();
  await textLayer().changeLanguage('en');
});

const threeMinutes: ZoneMinute[] = [
  [0, 0, 60, 0, 0],
  [0, 0, 20, 10, 30],
  [0, 30, 0, 0, 0],
];

function columns(container: Element) {
  return [...container.querySelectorAll<HTMLElement>('.column')].map((c) => ({
    height: c.style.height,
    parts: [...c.querySelectorAll<HTMLElement>('.part')].map((p) => `${p.dataset.zone}:${p.style.flexGrow}`),
  }));
}

describe('SessionTimeline', () => {
  it('draws a column a minute, its height the time counted, split by zone from the quietest up', () => {
    const { container, getByRole } = render(<SessionTimeline minutes={threeMinutes} durationSeconds={150} />);
    expect(columns(container)).toEqual([
      { height: '100%', parts: ['GOOD:60'] },
      { height: '100%', parts: ['GOOD:20', 'LOUD:10', 'TOO_LOUD:30'] },
      { height: '50%', parts: ['QUIET:30'] },
    ]);
    const chart = getByRole('img');
    expect(chart.getAttribute('aria-label')).toBe('Session timeline, 02:30, mostly GOOD. Too loud in 1 minute.');
    expect(chart.title).toBe(chart.getAttribute('aria-label'));
    expect(container.querySelectorAll<HTMLElement>('.column')[1].title).toBe(
      '01:00–02:00: GOOD 00:20, LOUD 00:10, TOO LOUD 00:30',
    );
    expect([...container.querySelectorAll('.tick')].map((t) => t.textContent)).toEqual([
      '0',
      '1 min',
      '2 min',
      '3 min',
    ]);
  });

  it('merges four hours into 48 five-minute columns with an hourly axis', () => {
    const minutes = Array.from({ length: 240 }, (_, i): ZoneMinute => (i < 120 ? [0, 0, 60, 0, 0] : [0, 0, 0, 0, 60]));
    const { container } = render(<SessionTimeline minutes={minutes} />);
    const cols = columns(container);
    expect(cols).toHaveLength(48);
    expect(cols[0]).toEqual({ height: '100%', parts: ['GOOD:300'] });
    expect(cols[47]).toEqual({ height: '100%', parts: ['TOO_LOUD:300'] });
    expect([...container.querySelectorAll('.tick')].map((t) => t.textContent)).toEqual([
      '0',
      '1 h',
      '2 h',
      '3 h',
      '4 h',
    ]);
    expect(container.querySelector('[role="img"]')!.getAttribute('aria-label')).toBe(
      'Session timeline, 240:00, mostly GOOD. Too loud in 120 minutes.',
    );
  });

  it('speaks Spanish, and shows nothing without minutes', async () => {
    await textLayer().changeLanguage('es');
    const { container, getByRole } = render(<SessionTimeline minutes={[[0, 0, 45, 0, 0]]} />);
    expect(getByRole('img').getAttribute('aria-label')).toBe(
      'Evolución de la sesión, 00:45, sobre todo BIEN. Nunca demasiado alto.',
    );
    expect(columns(container)).toEqual([{ height: '75%', parts: ['GOOD:45'] }]);
    cleanup();
    expect(render(<SessionTimeline minutes={[]} />).container.innerHTML).toBe('');
  });
});

describe('where the timeline shows', () => {
  beforeEach(() => {
    resetSessionStore();
    localStorage.clear();
  });

  it('the summary draws the minutes of the session, which the stop logs with its record', () => {
    const zoneTime = { SILENT: 0, QUIET: 30, GOOD: 80, LOUD: 10, TOO_LOUD: 30 };
    update(() => sessionStore.setState({ zoneTime, sessionSeconds: 150, zoneMinutes: threeMinutes }));
    logStoppedSession();
    const { container } = render(<SessionSummary onClose={() => undefined} onLimitChange={scheduleSave} />);
    const section = container.querySelector('[aria-labelledby="summary-timeline"]')!;
    expect(section.querySelector('#summary-timeline')!.textContent).toBe('Minute by Minute');
    expect(section.querySelectorAll('.column')).toHaveLength(3);
    expect(loadSessionHistory()[0].zoneMinutes).toEqual(threeMinutes);
  });

  it('the summary of a session without minutes shows no timeline and logs the record as before', () => {
    update(() =>
      sessionStore.setState({ zoneTime: { ...sessionStore.getState().zoneTime, GOOD: 5 }, sessionSeconds: 5 }),
    );
    logStoppedSession();
    const { container } = render(<SessionSummary onClose={() => undefined} onLimitChange={scheduleSave} />);
    expect(container.querySelector('[role="img"]')).toBeNull();
    expect(Object.keys(loadSessionHistory()[0])).toEqual([
      'date',
      'score',
      'durationSeconds',
      'bestStreak',
      'threshold',
    ]);
  });

  it('the history panel opens a session’s timeline by click and by key; older records stay plain rows', () => {
    const old: SessionRecord = {
      date: '2025-01-30T09:00:00.000Z',
      score: 50,
      durationSeconds: 60,
      bestStreak: 0,
      threshold: 70,
    };
    const recent: SessionRecord = {
      ...old,
      date: '2025-01-31T09:00:00.000Z',
      durationSeconds: 150,
      zoneMinutes: threeMinutes,
    };
    localStorage.setItem(SESSION_HISTORY_KEY, JSON.stringify([old, recent]));
    const { container, getByText } = render(<SessionHistoryPanel />);
    fireEvent.click(getByText('Show All'));
    const rows = container.querySelectorAll<HTMLElement>('.detailRow');
    expect(rows).toHaveLength(2);
    const [newest, oldest] = rows;
    expect(oldest.getAttribute('role')).toBeNull();
    expect(oldest.tabIndex).toBe(-1);
    expect(newest.getAttribute('aria-expanded')).toBe('false');
    expect(newest.title).toBe("Show this session's timeline");

    fireEvent.click(newest);
    const chart = container.querySelector('[role="img"]')!;
    expect(chart.getAttribute('aria-label')).toBe('Session timeline, 02:30, mostly GOOD. Too loud in 1 minute.');
    expect(newest.getAttribute('aria-expanded')).toBe('true');
    expect(newest.getAttribute('aria-controls')).toBe(chart.closest('figure')!.id);
    fireEvent.keyDown(newest, { key: 'Enter' });
    expect(container.querySelector('[role="img"]')).toBeNull();
    fireEvent.keyDown(newest, { key: ' ' });
    expect(container.querySelector('[role="img"]')).not.toBeNull();
    fireEvent.click(oldest);
    expect(container.querySelectorAll('[role="img"]')).toHaveLength(1);
  });
});
