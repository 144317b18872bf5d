// The row of 30 segments under the gauge that light up with the level, coloured by the limit's zones.

import { useLayoutEffect, useMemo, useRef } from 'preact/hooks';
import { buildZoneTable, displayScale, sessionStore, useSession } from '../engine';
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

interface SegmentLook {
  background: string;
  boxShadow: string;
  opacity: string;
}

/** Each segment's height and its lit look, built once per limit. */
function buildSegments(threshold: number): { height: string; lit: SegmentLook }[] {
  const zones = buildZoneTable(threshold);
  const displayedMax = zones.map((z) => displayScale(z.max));
  const colors = zones.map((z) => z.color);
  const segments = [];
  for (let r = 0; r < SEGMENTS; r++) {
    const color = segmentColor(r, displayedMax, colors);
    segments.push({
      height: `${6 + (r / SEGMENTS) * 38}px`,
      lit: { background: color, boxShadow: `0 0 6px ${color}80`, opacity: '1' },
    });
  }
  return segments;
}

const UNLIT: SegmentLook = { background: UNLIT_COLOR, boxShadow: 'none', opacity: '0.3' };

function paint(segment: HTMLElement, look: SegmentLook): void {
  segment.style.background = look.background;
  segment.style.boxShadow = look.boxShadow;
  segment.style.opacity = look.opacity;
}

export function LevelBar(props: LevelBarProps) {
  const threshold = useSession((st) => st.threshold);
  const segments = useMemo(() => buildSegments(threshold), [threshold]);
  const containerRef = useRef<HTMLDivElement>(null);

  // A frame that changes the lit count restyles only the segments between the old count and the new one,
  // straight in their nodes: a render would compare all thirty.
  useLayoutEffect(() => {
    const nodes = [...containerRef.current!.children] as HTMLElement[];
    let shown = 0;
    nodes.forEach((node) => paint(node, UNLIT));
    const write = (level: number) => {
      const lit = litSegments(level);
      for (let r = Math.min(lit, shown); r < Math.max(lit, shown); r++)
        paint(nodes[r], r < lit ? segments[r].lit : UNLIT);
      shown = lit;
    };
    if (props.level !== undefined) {
      write(props.level);
      return undefined;
    }
    write(sessionStore.getState().level);
    return sessionStore.subscribe((st, prev) => {
      if (st.level !== prev.level) write(st.level);
    });
  }, [segments, props.level]);

  return (
    <div ref={containerRef} class={s.container}>
      {segments.map((segment, r) => (
        <div key={r} class={s.bar} style={{ height: segment.height }} />
      ))}
    </div>
  );
}
