// The row of 30 segments under the gauge that light up with the level, coloured by the limit's zones.

import type { VNode } from 'preact';
import { useMemo } from 'preact/hooks';
import { buildZoneTable, displayScale, useSession } from '../engine';
import s from '../styles/LevelBar.module.css';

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

/** Every segment in both states, built once per limit; a frame only picks among them. */
function buildSegments(threshold: number): { lit: VNode[]; unlit: VNode[] } {
  const zones = buildZoneTable(threshold);
  const displayedMax = zones.map((z) => displayScale(z.max));
  const colors = zones.map((z) => z.color);
  const lit: VNode[] = [];
  const unlit: VNode[] = [];
  for (let r = 0; r < SEGMENTS; r++) {
    const height = `${6 + (r / SEGMENTS) * 38}px`;
    const color = segmentColor(r, displayedMax, colors);
    lit.push(
      <div key={r} class={s.bar} style={{ height, background: color, boxShadow: `0 0 6px ${color}80`, opacity: 1 }} />,
    );
    unlit.push(
      <div key={r} class={s.bar} style={{ height, background: UNLIT_COLOR, boxShadow: 'none', opacity: 0.3 }} />,
    );
  }
  return { lit, unlit };
}

export function LevelBar(props: LevelBarProps) {
  // Bound to the lit count rather than the level: most frames change neither and draw nothing.
  const lit = useSession((st) => litSegments(props.level ?? st.level));
  const threshold = useSession((st) => st.threshold);
  const segments = useMemo(() => buildSegments(threshold), [threshold]);
  const row = useMemo(() => segments.lit.slice(0, lit).concat(segments.unlit.slice(lit)), [segments, lit]);
  return <div class={s.container}>{row}</div>;
}
