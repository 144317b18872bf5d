// The level dial: exact arc paths for levels and limits, the moving dash offset, texts, classes and memoised parts.

import { render } from '@testing-library/preact';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import * as engine from '../engine';
import { buildZoneTable, type Zone } from '../engine';
import { easeOut } from '../views/easing';
import { glowRegion, SWEEP } from '../views/gaugeGeometry';
import { ARC_EASE_MS, LevelGauge } from '../views/LevelGauge';
import { resetSessionStore, update } from './viewStore';
import { ZONE_PALETTE } from '../styles/palette';

// Counts how often the gauge builds a zone table, to see that level frames do not rebuild the limit's parts.
vi.mock('../engine', async (original) => {
  const actual = await original<typeof engine>();
  return { ...actual, buildZoneTable: vi.fn(actual.buildZoneTable) };
});

const T = 424.11500823462205;
const TRACK = 'M 173.63961030678928 173.63961030678928 A 90 90 0 1 1 173.63961030678925 46.360389693210706';
const zoneOf = (threshold: number, name: string): Zone => buildZoneTable(threshold).find((z) => z.name === name)!;

beforeEach(resetSessionStore);

function gauge(props: { level: number; threshold: number; zone?: Zone }) {
  const zone = props.zone ?? zoneOf(props.threshold, 'SILENT');
  const view = render(<LevelGauge level={props.level} threshold={props.threshold} zone={zone} />);
  const svg = view.container.querySelector('svg')!;
  const paths = [...svg.querySelectorAll('path')];
  return {
    view,
    svg,
    bands: paths.filter((p) => p.getAttribute('opacity') === '0.12'),
    levelArc: svg.querySelector('path.filledArc'),
    lines: [...svg.querySelectorAll('line')],
    texts: [...svg.querySelectorAll('text')].map((t) => [t.getAttribute('class'), t.textContent]),
  };
}

describe('zone bands and limit marker', () => {
  it.each([
    {
      threshold: 70,
      bands: [
        'M 36.3665254317479 161.75047268389508 A 90 90 0 0 0 173.63961030678928 173.63961030678928',
        'M 27.973705102809888 72.9637077255403 A 90 90 0 0 0 36.3665254317479 161.75047268389508',
        'M 83.53637072909262 23.978628668150293 A 90 90 0 0 0 27.973705102809888 72.9637077255403',
        'M 112.82696831703143 20.04440956708416 A 90 90 0 0 0 83.53637072909262 23.978628668150293',
        'M 173.63961030678925 46.360389693210706 A 90 90 0 0 0 112.82696831703143 20.04440956708416',
      ],
      marker: [112.57568224440642, 28.040462050010007, 113.07825438965645, 12.048357084158297],
    },
    {
      // LOUD already ends at 100, so the TOO_LOUD band is under half a degree and left out.
      threshold: 100,
      bands: [
        'M 22.486707164209108 131.0100827470315 A 90 90 0 0 0 173.63961030678928 173.63961030678928',
        'M 60.587946380168106 34.77733747685569 A 90 90 0 0 0 22.486707164209108 131.0100827470315',
        'M 145.7433101571302 27.402083688441664 A 90 90 0 0 0 60.587946380168106 34.77733747685569',
        'M 173.63961030678925 46.360389693210706 A 90 90 0 0 0 145.7433101571302 27.402083688441664',
      ],
      marker: [167.98275605729688, 52.01724394270309, 179.29646455628165, 40.70353544371832],
    },
    {
      // Below 20 the bands are those of 20, while the marker follows the raw limit, inside the LOUD band.
      threshold: 10,
      bands: [
        'M 95.9208981463792 198.8919506535624 A 90 90 0 0 0 173.63961030678928 173.63961030678928',
        'M 50.48193212087131 177.50999626674133 A 90 90 0 0 0 95.9208981463792 198.8919506535624',
        'M 27.973705102809944 147.0362922744598 A 90 90 0 0 0 50.48193212087131 177.50999626674133',
        'M 22.486707164209108 131.0100827470315 A 90 90 0 0 0 27.973705102809944 147.0362922744598',
        'M 173.63961030678925 46.360389693210706 A 90 90 0 0 0 22.486707164209108 131.0100827470315',
      ],
      marker: [55.77242704346053, 171.50910770969767, 45.1914371982821, 183.51088482378503],
    },
  ])('limit $threshold', ({ threshold, bands, marker }) => {
    const g = gauge({ level: 0, threshold });
    expect(g.bands.map((p) => p.getAttribute('d'))).toEqual(bands);
    expect(g.bands.map((p) => p.getAttribute('stroke-linecap'))).toEqual([
      'round',
      ...bands.slice(1).map(() => 'butt'),
    ]);
    const zones = buildZoneTable(threshold);
    expect(g.bands.map((p) => p.getAttribute('stroke'))).toEqual(
      zones.slice(0, bands.length).map((z) => ZONE_PALETTE[z.name].color),
    );

    const stops = [...g.svg.querySelectorAll('#arcGradient stop')].map((st) => st.getAttribute('offset'));
    expect(stops).toEqual(zones.map((z) => `${engine.displayScale(z.max)}%`));

    // Four ticks just inside the track, then the red marker across it.
    const ticks = g.lines.filter((l) => l.getAttribute('stroke') === '#ffffff');
    expect(ticks).toHaveLength(4);
    const markerLine = g.lines.find((l) => l.getAttribute('stroke') === '#ff1744')!;
    expect(['x1', 'y1', 'x2', 'y2'].map((a) => Number(markerLine.getAttribute(a)))).toEqual(marker);
    expect(g.texts).toContainEqual(['limitLabel', 'LIMIT']);
  });

  it('draws the ticks from radius 81 to 77 at the zone boundaries', () => {
    const g = gauge({ level: 0, threshold: 70 });
    const first = g.lines[0];
    // SILENT ends at 14, drawn at 37 % of the sweep: 234.9°.
    const r = ((135 + 0.37 * 270 - 90) * Math.PI) / 180;
    expect(Number(first.getAttribute('x1'))).toBeCloseTo(110 + 81 * Math.cos(r), 12);
    expect(Number(first.getAttribute('y2'))).toBeCloseTo(110 + 77 * Math.sin(r), 12);
  });
});

describe('level arc', () => {
  it.each([
    { level: 0, offset: null, blur: '2', number: '0' },
    { level: 50, offset: String(T - 0.71 * T), blur: '4', number: '50' },
    { level: 100, offset: '0', blur: '6', number: '100' },
  ])('level $level', ({ level, offset, blur, number }) => {
    const g = gauge({ level, threshold: 70 });
    if (offset === null) {
      // No arc at all at 0, so the round cap leaves no dot.
      expect(g.levelArc).toBeNull();
    } else {
      expect(g.levelArc!.getAttribute('d')).toBe(TRACK);
      expect(g.levelArc!.getAttribute('stroke-dasharray')).toBe(`${T} ${T}`);
      expect(g.levelArc!.getAttribute('stroke-dashoffset')).toBe(offset);
      expect(g.levelArc!.getAttribute('stroke')).toBe('url(#arcGradient)');
      expect(g.levelArc!.getAttribute('filter')).toBe('url(#arcGlow)');
    }
    expect(g.svg.querySelector('feGaussianBlur')!.getAttribute('stdDeviation')).toBe(blur);
    expect(g.texts[1]).toEqual(['levelText', number]);
  });

  it('moves the one arc path by its dash offset as the store level changes', () => {
    vi.useFakeTimers();
    const view = render(<LevelGauge />);
    // The arc eases to a new level over ARC_EASE_MS; a new arc starts at its level.
    const level = (value: number) => {
      update((st) => st.setLevel(value));
      vi.advanceTimersByTime(ARC_EASE_MS);
    };
    level(25);
    const arc = view.container.querySelector('path.filledArc')!;
    expect(arc.getAttribute('stroke-dashoffset')).toBe(String(T - 0.5 * T));
    level(64);
    expect(view.container.querySelector('path.filledArc')).toBe(arc);
    expect(arc.getAttribute('stroke-dashoffset')).toBe(String(T - 0.8 * T));
    expect(view.container.querySelector('.levelText')!.textContent).toBe('64');
    // A redraw for a new limit keeps the values the frames wrote; an arc that comes back gets its offset.
    update((st) => st.setThreshold(40));
    expect([arc.getAttribute('stroke-dashoffset'), view.container.querySelector('.levelText')!.textContent]).toEqual([
      String(T - 0.8 * T),
      '64',
    ]);
    level(0);
    expect(view.container.querySelector('path.filledArc')).toBeNull();
    level(25);
    const back = view.container.querySelector('path.filledArc')!;
    expect([
      back.getAttribute('stroke-dashoffset'),
      view.container.querySelector('feGaussianBlur')!.getAttribute('stdDeviation'),
    ]).toEqual([String(T - 0.5 * T), '3']);
    expect(view.container.querySelector('.levelText')!.textContent).toBe('25');
    vi.useRealTimers();
  });

  it('eases the arc to a new level as each level comes, ending on it', () => {
    vi.useFakeTimers();
    const view = render(<LevelGauge />);
    update((st) => st.setLevel(25));
    const arc = view.container.querySelector('path.filledArc')!;
    const offset = () => Number(arc.getAttribute('stroke-dashoffset'));
    const [from, to] = [T - 0.5 * T, T - 0.8 * T];
    update((st) => st.setLevel(64));
    expect(offset()).toBe(from);
    // Levels 20 ms apart: the same level again still moves the arc along the curve.
    const seen = [];
    for (let i = 1; i <= 3; i++) {
      vi.advanceTimersByTime(20);
      update((st) => st.setLevel(64));
      seen.push(offset());
    }
    expect(seen).toEqual([0.25, 0.5, 0.75].map((p) => from + (to - from) * easeOut(p)));
    // No further level: the arc still ends on it.
    vi.advanceTimersByTime(20);
    expect(offset()).toBe(to);
    expect([easeOut(0), easeOut(1)]).toEqual([0, 1]);
    expect(easeOut(0.5)).toBeCloseTo(0.6846, 3);
    vi.useRealTimers();
  });

  it("keeps the glow's region around the lit arc at every step of its ease", () => {
    vi.useFakeTimers();
    const view = render(<LevelGauge />);
    const filter = view.container.querySelector('filter')!;
    const region = () => ['x', 'y', 'width', 'height'].map((a) => Number(filter.getAttribute(a)));
    const expected = () => {
      const offset = Number(view.container.querySelector('path.filledArc')!.getAttribute('stroke-dashoffset'));
      const deviation = Number(filter.querySelector('feGaussianBlur')!.getAttribute('stdDeviation'));
      return Object.values(glowRegion(((T - offset) / T) * SWEEP, deviation));
    };
    expect(filter.getAttribute('filterUnits')).toBe('userSpaceOnUse');
    update((st) => st.setLevel(10));
    const low = region();
    expect(low).toEqual(expected());
    // Levels 20 ms apart move the arc along its ease; the last step comes from the timer that ends it.
    const seen = new Set<string>();
    for (let i = 0; i < 5; i++) {
      update((st) => st.setLevel(90));
      expect(region()).toEqual(expected());
      seen.add(String(region()));
      vi.advanceTimersByTime(20);
    }
    expect(region()).toEqual(expected());
    expect(seen.size).toBeGreaterThan(2);
    // Up the dial, the region has grown with the arc and its wider blur.
    expect(region()[2] * region()[3]).toBeGreaterThan(low[2] * low[3]);
    vi.useRealTimers();
  });

  it('builds the limit parts once per limit, not per level', () => {
    const build = vi.mocked(buildZoneTable);
    render(<LevelGauge />);
    build.mockClear();
    for (let level = 1; level <= 40; level++) update((st) => st.setLevel(level));
    expect(build).not.toHaveBeenCalled();
    update((st) => st.setThreshold(60));
    expect(build).toHaveBeenCalledTimes(1);
  });
});

describe('texts and movement', () => {
  it('names the zone in its colour', () => {
    const g = gauge({ level: 90, threshold: 70, zone: zoneOf(70, 'TOO_LOUD') });
    const name = g.svg.querySelector('.zoneText')!;
    expect(name.textContent).toBe('TOO LOUD');
    expect(name.getAttribute('fill')).toBe('#ff1744');
    expect(g.svg.querySelector('.levelText')!.getAttribute('fill')).toBe('#ff1744');
  });

  it.each([
    [45, '45s'],
    [75, '1:15'],
    [600, '10:00'],
  ])('shows a %i-second streak as %s during a session', (seconds, text) => {
    update((st) => st.setActive(true));
    update(() => engine.sessionStore.setState({ streakSeconds: seconds }));
    const view = render(<LevelGauge />);
    expect(view.container.querySelector('.streakText')!.textContent).toBe(text);
  });

  it('hides the streak while idle and at 0', () => {
    update(() => engine.sessionStore.setState({ streakSeconds: 45 }));
    const view = render(<LevelGauge />);
    expect(view.container.querySelector('.streakText')).toBeNull();
    update((st) => st.setActive(true));
    expect(view.container.querySelector('.streakText')).not.toBeNull();
    update(() => engine.sessionStore.setState({ streakSeconds: 0 }));
    expect(view.container.querySelector('.streakText')).toBeNull();
  });

  it.each([
    { zone: 'TOO_LOUD', active: false, classes: 'wrapper shake' },
    { zone: 'TOO_LOUD', active: true, classes: 'wrapper shake' },
    { zone: 'GOOD', active: true, classes: 'wrapper pulse' },
    { zone: 'GOOD', active: false, classes: 'wrapper' },
    { zone: 'LOUD', active: true, classes: 'wrapper' },
  ])('$zone with active $active: $classes', ({ zone, active, classes }) => {
    update((st) => st.setActive(active));
    const view = render(<LevelGauge level={50} threshold={70} zone={zoneOf(70, zone)} />);
    expect(view.container.firstElementChild!.getAttribute('class')).toBe(classes);
  });
});
