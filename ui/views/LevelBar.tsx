// The row of 30 segments under the gauge that light up with the level, coloured by the limit's zones.

import { useLayoutEffect, useMemo, useRef } from 'preact/hooks';
import { buildZoneTable, displayScale, now, sessionStore, useSession } from '../engine';
import { ease } from './easing';
import { drawWhileShown } from './drawWhileShown';
import s from '../styles/LevelBar.module.css';
import { ZONE_PALETTE } from '../styles/palette';

export interface LevelBarProps {
  /** The level to show; the store's `level` when left out. */
  level?: number;
}

export const SEGMENTS = 30;
const UNLIT_COLOR = '#1a1f2e';

/** How many segments a level lights: segment r is lit once the displayed level reaches (r + 1)/30 · 100. */
export function litSegments(level: number): number {
  // Integer comparison, so a displayed 10 lights segment 2 exactly at its edge.
  return Math.min(SEGMENTS, Math.floor((displayScale(level) * SEGMENTS) / 100));
}

/** Colour of segment r: the first zone whose displayed maximum reaches the segment's position r/30 · 100. */
function segmentColor(r: number, displayedMax: readonly number[], colors: readonly string[]): string {
  for (let i = 0; i < displayedMax.length; i++) {
    if (displayedMax[i] * SEGMENTS >= r * 100) return colors[i];
  }
  return colors[colors.length - 1];
}

type Rgb = readonly [number, number, number];

interface SegmentLook {
  background: string;
  rgb: Rgb;
  boxShadow: string;
  opacity: string;
}

const rgbOf = (hex: string): Rgb => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)) as unknown as Rgb;

/** Each segment's height and its lit look, built once per limit. */
function buildSegments(threshold: number): { height: string; lit: SegmentLook }[] {
  const zones = buildZoneTable(threshold);
  const displayedMax = zones.map((z) => displayScale(z.max));
  const colors = zones.map((z) => ZONE_PALETTE[z.name].color);
  const segments = [];
  for (let r = 0; r < SEGMENTS; r++) {
    const color = segmentColor(r, displayedMax, colors);
    segments.push({
      height: `${6 + (r / SEGMENTS) * 38}px`,
      lit: { background: color, rgb: rgbOf(color), boxShadow: `0 0 6px ${color}80`, opacity: '1' },
    });
  }
  return segments;
}

const UNLIT: SegmentLook = { background: UNLIT_COLOR, rgb: rgbOf(UNLIT_COLOR), boxShadow: 'none', opacity: '0.3' };

/** The theme's fast transition (50 ms, ease) that a segment's colour takes to a new look. */
export const SEGMENT_FADE_MS = 50;

/** A segment's colour on its way from one look to the next. */
interface Fade {
  from: Rgb;
  to: SegmentLook;
  since: number;
}

const mix = (from: Rgb, to: Rgb, k: number): Rgb =>
  [0, 1, 2].map((i) => from[i] + (to[i] - from[i]) * k) as unknown as Rgb;

export function LevelBar(props: LevelBarProps) {
  const threshold = useSession((st) => st.threshold);
  const segments = useMemo(() => buildSegments(threshold), [threshold]);
  const containerRef = useRef<HTMLDivElement>(null);

  // A frame that changes the lit count restyles only the segments between the old count and the new one,
  // straight in their nodes: a render would compare all thirty. Their colours fade as the theme's fast
  // transition would, but one step per level: a CSS transition would draw every refresh of a faster display.
  useLayoutEffect(() => {
    const nodes = [...containerRef.current!.children] as HTMLElement[];
    const shownRgb: Rgb[] = nodes.map(() => UNLIT.rgb);
    const fades = new Map<number, Fade>();
    let settle: ReturnType<typeof setTimeout> | undefined;
    let shown = 0;

    const colour = (r: number, rgb: Rgb, look: SegmentLook) => {
      shownRgb[r] = rgb;
      // A settled segment carries its look's own colour text.
      nodes[r].style.background = rgb === look.rgb ? look.background : `rgb(${rgb.map(Math.round).join(', ')})`;
    };
    const step = (t: number) => {
      for (const [r, fade] of fades) {
        const p = (t - fade.since) / SEGMENT_FADE_MS;
        if (p >= 1) fades.delete(r);
        if (p > 0) colour(r, p >= 1 ? fade.to.rgb : mix(fade.from, fade.to.rgb, ease(p)), fade.to);
      }
      clearTimeout(settle);
      // Ends the fades when no further level comes (paused, stopped, hidden).
      settle = fades.size ? setTimeout(() => step(now()), SEGMENT_FADE_MS) : undefined;
    };
    const look = (r: number, lit: number) => (r < lit ? segments[r].lit : UNLIT);
    for (const node of nodes) {
      node.style.background = UNLIT.background;
      node.style.boxShadow = UNLIT.boxShadow;
      node.style.opacity = UNLIT.opacity;
    }
    const write = (level: number, instant = false) => {
      const lit = litSegments(level);
      const t = now();
      for (let r = Math.min(lit, shown); r < Math.max(lit, shown); r++) {
        const to = look(r, lit);
        nodes[r].style.boxShadow = to.boxShadow;
        nodes[r].style.opacity = to.opacity;
        if (instant) colour(r, to.rgb, to);
        else fades.set(r, { from: shownRgb[r], to, since: t });
      }
      shown = lit;
      step(t);
    };
    if (props.level !== undefined) {
      write(props.level, true);
      return () => clearTimeout(settle);
    }
    const unsubscribe = drawWhileShown(
      (st, prev) => {
        if (st.level !== prev.level) write(st.level);
        else if (fades.size) step(now());
      },
      () => write(sessionStore.getState().level, true),
    );
    return () => {
      clearTimeout(settle);
      unsubscribe();
    };
  }, [segments, props.level]);

  return (
    <div ref={containerRef} class={s.container}>
      {segments.map((segment, r) => (
        <div key={r} class={s.bar} style={{ height: segment.height }} />
      ))}
    </div>
  );
}
