// The level bar's lit segments and colours, and the waveform's points, limit line, trace colours and head.

import { render } from '@testing-library/preact';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import * as engine from '../engine';
import { buildZoneTable, sessionStore } from '../engine';
import { HistoryWaveform } from '../views/HistoryWaveform';
import { ease } from '../views/easing';
import { LevelBar } from '../views/LevelBar';
import { LevelGauge } from '../views/LevelGauge';
import { resetSessionStore, update } from './viewStore';

vi.mock('../engine', async (original) => {
  const actual = await original<typeof engine>();
  return { ...actual, buildZoneTable: vi.fn(actual.buildZoneTable) };
});

const SILENT = '#2ecc71';
const QUIET = '#00bcd4';
const GOOD = '#76ff03';
const LOUD = '#ffc107';
const TOO_LOUD = '#ff1744';

beforeEach(resetSessionStore);

describe('LevelBar', () => {
  const segments = (container: Element) => [...container.querySelectorAll<HTMLElement>('.bar')];
  const lit = (container: Element) => segments(container).filter((seg) => seg.style.opacity === '1').length;

  it.each([
    [0, 0],
    [1, 3], // displayed 10: segment 2 lights exactly at its edge
    [25, 15],
    [50, 21],
    [99, 29], // displayed 99: the last segment needs the full 100
    [100, 30],
  ])('level %i lights %i segments', (level, count) => {
    const view = render(<LevelBar level={level} />);
    expect(segments(view.container)).toHaveLength(30);
    expect(lit(view.container)).toBe(count);
  });

  it('colours segments by the displayed zone maxima at limit 70 and rises from 6 px', () => {
    const view = render(<LevelBar level={100} />);
    const segs = segments(view.container);
    // Displayed maxima 37, 59, 77, 84, 100: the colour changes where r/30 · 100 passes them.
    const expected = [
      ...Array(12).fill(SILENT),
      ...Array(6).fill(QUIET),
      ...Array(6).fill(GOOD),
      ...Array(2).fill(LOUD),
      ...Array(4).fill(TOO_LOUD),
    ];
    expect(segs.map((seg) => seg.style.background)).toEqual(expected);
    expect(segs[25].style.boxShadow).toBe(`0 0 6px ${LOUD}80`);
    expect(segs[0].style.height).toBe('6px');
    expect(parseFloat(segs[29].style.height)).toBeCloseTo(6 + (29 / 30) * 38, 5);
  });

  it('draws unlit segments dark and faint', () => {
    const view = render(<LevelBar level={1} />);
    const [, , third, fourth] = segments(view.container);
    expect(third.style.opacity).toBe('1');
    expect([fourth.style.background, fourth.style.opacity, fourth.style.boxShadow]).toEqual(['#1a1f2e', '0.3', 'none']);
  });

  it("fades a segment to its new colour one step per level, as the theme's 50 ms ease would, and ends on it", () => {
    vi.useFakeTimers();
    const view = render(<LevelBar />);
    const segment = segments(view.container)[20];
    update((st) => st.setLevel(64)); // 24 lit: segment 20 lights up in GOOD
    expect([segment.style.opacity, segment.style.boxShadow]).toEqual(['1', `0 0 6px ${GOOD}80`]);
    expect(segment.style.background).toBe('#1a1f2e');
    vi.advanceTimersByTime(20);
    update((st) => st.setLevel(64));
    const k = ease(0.4);
    const mid = [0x1a, 0x1f, 0x2e].map((c, i) => Math.round(c + ([0x76, 0xff, 0x03][i] - c) * k));
    expect(segment.style.background.replace(/\s/g, '')).toBe(`rgb(${mid.join(',')})`);
    // No further level: the fade still ends on the colour.
    vi.advanceTimersByTime(50);
    expect(segment.style.background).toBe(GOOD);
    expect(ease(0.5)).toBeCloseTo(0.8024, 3);
    vi.useRealTimers();
  });

  it('follows the store level and limit when given no level', () => {
    const view = render(<LevelBar />);
    update((st) => st.setLevel(64)); // displayed 80: 24 lit
    expect(lit(view.container)).toBe(24);
    update((st) => st.setThreshold(100)); // displayed maxima 45, 71, 92, 100, 100
    expect(segments(view.container)[14].style.background).toBe(QUIET);
  });
});

describe('HistoryWaveform', () => {
  const xs = Array.from({ length: 120 }, (_, i) => (i / 119) * 400);

  function waveform(history: readonly number[], threshold = 70) {
    const view = render(<HistoryWaveform history={history} threshold={threshold} />);
    const svg = view.container.querySelector('svg')!;
    const trace = [...svg.querySelectorAll('line')].filter((l) => l.getAttribute('stroke-width') === '1.5');
    return { view, svg, trace };
  }

  it('draws a flat history on the bottom edge with the head at (400, 72)', () => {
    const w = waveform(new Array(120).fill(0));
    const points = xs.map((x) => `${x},72`).join(' ');
    expect(w.svg.querySelector('polyline')!.getAttribute('points')).toBe(points);
    expect(w.svg.querySelector('polygon')!.getAttribute('points')).toBe(`${points} 400,72 0,72`);
    const head = w.svg.querySelector('circle')!;
    expect([head.getAttribute('cx'), head.getAttribute('cy'), head.getAttribute('fill')]).toEqual([
      '400',
      '72',
      SILENT,
    ]);
    expect(w.trace).toHaveLength(119);
    expect(w.svg.getAttribute('viewBox')).toBe('0 0 400 72');
    expect(w.svg.getAttribute('preserveAspectRatio')).toBe('none');
  });

  it('places raw levels and colours each step by the raw mean of its ends', () => {
    // Means 35, 53, 70 and 87 at limit 70: the zone maxima are inclusive, so 70 is still LOUD.
    const history = [...new Array(115).fill(0), 30, 40, 66, 74, 100];
    const w = waveform(history);
    const [a, b, c, d] = w.trace.slice(-4);
    expect([a.getAttribute('y1'), a.getAttribute('y2')]).toEqual([String(72 - 0.3 * 72), String(72 - 0.4 * 72)]);
    expect(a.getAttribute('x1')).toBe(String(xs[115]));
    expect([a, b, c, d].map((l) => l.getAttribute('stroke'))).toEqual([QUIET, GOOD, LOUD, TOO_LOUD]);
    // Means 0 and then 15, just above SILENT's maximum of 14.
    expect([113, 114].map((i) => w.trace[i].getAttribute('stroke'))).toEqual([SILENT, QUIET]);
  });

  it('draws the grid, and the dashed limit line with its label above it', () => {
    const w = waveform(new Array(120).fill(0), 0);
    const lines = [...w.svg.querySelectorAll('line')];
    expect(lines.slice(0, 3).map((l) => l.getAttribute('y1'))).toEqual(['54', '36', '18']);
    const limit = lines[3];
    expect([limit.getAttribute('y1'), limit.getAttribute('stroke-dasharray')]).toEqual(['72', '4 3']);
    const label = w.svg.querySelector('text.limitLabel')!;
    expect([label.getAttribute('x'), label.getAttribute('y'), label.textContent]).toEqual(['396', '69', 'LIMIT']);
  });

  it('takes the head colour from the store zone for the store history', () => {
    const view = render(<HistoryWaveform />);
    update((st) => ['x', 'x', 'x'].forEach(() => st.setLevel(50))); // GOOD at limit 70
    const head = view.container.querySelector('circle')!;
    expect(head.getAttribute('fill')).toBe(GOOD);
    expect(sessionStore.getState().zone.name).toBe('GOOD');
    expect(view.container.querySelector('#waveFillGrad stop')!.getAttribute('stop-color')).toBe(GOOD);
    // A limit change alone does not reclassify: the head keeps its colour until the next level.
    update((st) => st.setThreshold(40));
    expect(head.getAttribute('fill')).toBe(GOOD);
  });

  it('after many frames and a limit change draws exactly what a fresh view of the same history draws', () => {
    // Frames only write the attributes that changed, and the trace is drawn afresh now and then (every 600
    // steps); a value skipped by mistake would survive here.
    const live = render(<HistoryWaveform />);
    const levels = [0, 12, 35, 35, 60, 88, 100, 41, 7, 0, 55, 72, 72, 30];
    for (let f = 0; f < 700; f++) update((st) => st.setLevel(levels[f % levels.length] + (f % 3) * 0.5));
    update((st) => st.setThreshold(45));
    for (let f = 0; f < 20; f++) update((st) => st.setLevel(levels[(f * 5) % levels.length]));
    const st = sessionStore.getState();
    const fresh = render(<HistoryWaveform history={st.history.slice()} threshold={st.threshold} />);
    // The live trace stands on a scrolled tape: compared where it is drawn, to a millionth of a unit.
    const drawing = (c: Element) => {
      const shift = Number(
        /translate\((\S+)/.exec(c.querySelector('svg g')?.getAttribute('transform') ?? '')?.[1] ?? 0,
      );
      const num = (v: number) => String(Math.round(v * 1e6) / 1e6);
      return [...c.querySelectorAll('svg line, polygon, polyline, circle, #waveFillGrad stop')].map((n) => {
        const dx = n.parentElement?.tagName === 'g' ? shift : 0;
        return [...n.attributes]
          .map(({ name, value }) => {
            if (name === 'x1' || name === 'x2') return `${name}=${num(Number(value) + dx)}`;
            if (name === 'points') {
              const xy = value
                .trim()
                .split(/[\s,]+/)
                .map(Number);
              return `${name}=${xy.map((v, i) => num(i % 2 === 0 ? v + dx : v)).join(' ')}`;
            }
            return `${name}=${value}`;
          })
          .sort()
          .join(' ');
      });
    };
    expect(drawing(live.container)).toEqual(drawing(fresh.container));
  });

  it('builds its zone table per limit, not per level', () => {
    const build = vi.mocked(buildZoneTable);
    render(<HistoryWaveform />);
    build.mockClear();
    for (let level = 1; level <= 30; level++) update((st) => st.setLevel(level));
    expect(build).not.toHaveBeenCalled();
    update((st) => st.setThreshold(55));
    expect(build).toHaveBeenCalledTimes(1);
  });
});

describe('the meters frame by frame', () => {
  /** DOM changes the meters make while `frames` runs store actions. */
  function mutationsDuring(frames: () => void, before?: () => void): number {
    const view = render(
      <div>
        <LevelGauge />
        <LevelBar />
        <HistoryWaveform />
      </div>,
    );
    before?.();
    let count = 0;
    const observer = new MutationObserver((records) => (count += records.length));
    observer.observe(view.container, { subtree: true, childList: true, attributes: true, characterData: true });
    frames();
    count += observer.takeRecords().length;
    observer.disconnect();
    return count;
  }

  it('write nothing to the document for frames whose values did not change', () => {
    update((st) => st.setActive(true));
    // Silence: each frame hands the views a new history array of the same zeros (the first frame may
    // still change the zone record the store started with).
    const silence = () => update((st) => st.setLevel(0));
    expect(mutationsDuring(() => [1, 2, 3, 4, 5].forEach(silence), silence)).toBe(0);
  });

  it('still redraw for a frame that changes the level', () => {
    update((st) => st.setActive(true));
    expect(mutationsDuring(() => update((st) => st.setLevel(40)))).toBeGreaterThan(0);
  });
});

describe('the meters in a hidden document', () => {
  function setHidden(hidden: boolean): void {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    document.dispatchEvent(new Event('visibilitychange'));
  }
  const meters = () =>
    render(
      <div>
        <LevelGauge />
        <LevelBar />
        <HistoryWaveform />
      </div>,
    );

  it('draw nothing while hidden, and once shown again what a fresh view of the store draws', () => {
    update((st) => st.setActive(true));
    update((st) => st.setLevel(30));
    const live = meters();
    try {
      setHidden(true);
      const observer = new MutationObserver(() => undefined);
      observer.observe(live.container, { subtree: true, childList: true, attributes: true, characterData: true });
      // Levels of one zone: a new zone re-renders the dial's texts, hidden or not.
      for (const level of [28, 33, 31, 31, 29, 34]) update((st) => st.setLevel(level));
      expect(observer.takeRecords()).toHaveLength(0);
      observer.disconnect();
      setHidden(false);
      expect(live.container.innerHTML).toBe(meters().container.innerHTML);
    } finally {
      delete (document as { hidden?: boolean }).hidden;
    }
  });
});
