// The session timeline view: columns and their zone parts, the sparse axis, and what it says in words.
import { cleanup, render } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import type { ZoneMinute } from '../engine';
import { SessionTimeline } from '../flows/SessionTimeline';
import { textLayer } from '../text';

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
