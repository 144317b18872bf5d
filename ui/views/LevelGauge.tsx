// The large dial of the main view: zone bands of the limit, the level arc, the limit marker and the texts.

import { useLayoutEffect, useMemo, useRef } from 'preact/hooks';
import { buildZoneTable, displayScale, now, roundHalfUp, sessionStore, useSession, type Zone } from '../engine';
import s from '../styles/LevelGauge.module.css';
import { ZONE_PALETTE } from '../styles/palette';
import { useText } from '../text';
import { drawWhileShown } from './drawWhileShown';
import { easeOut } from './easing';
import {
  START_ANGLE,
  STROKE_WIDTH,
  SWEEP,
  TRACK_LENGTH,
  TRACK_PATH,
  TRACK_RADIUS,
  angleOf,
  counterClockwiseArc,
  glowRegion,
  pointAt,
} from './gaugeGeometry';

export interface LevelGaugeProps {
  /** The level to draw; the store's `level` when left out. */
  level?: number;
  /** The limit to draw; the store's `threshold` when left out. */
  threshold?: number;
  /** The zone whose colour and name show; the store's `zone` when left out. */
  zone?: Zone;
}

const SIZE = 220;
const TICK_INNER = TRACK_RADIUS - STROKE_WIDTH / 2 - 6;
const TICK_OUTER = TRACK_RADIUS - STROKE_WIDTH / 2 - 2;
const MARKER_INNER = TRACK_RADIUS - STROKE_WIDTH / 2 - 1;
const MARKER_OUTER = TRACK_RADIUS + STROKE_WIDTH / 2 + 1;
const LABEL_RADIUS = TRACK_RADIUS + STROKE_WIDTH / 2 + 10;
const DASH_ARRAY = `${TRACK_LENGTH} ${TRACK_LENGTH}`;

/** How long the arc takes to reach a new level. */
export const ARC_EASE_MS = 80;

/** A streak as "45s" under a minute, else minutes and two-digit seconds: 75 reads 1:15, 600 reads 10:00. */
export function formatStreak(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  const minutes = Math.floor(whole / 60);
  const rest = whole % 60;
  return minutes > 0 ? `${minutes}:${String(rest).padStart(2, '0')}` : `${rest}s`;
}

/** The parts that depend only on the limit: gradient stops, zone bands, ticks and the limit marker. */
function limitParts(threshold: number, limitText: string) {
  const zones = buildZoneTable(threshold);
  const stops = zones.map((z) => (
    <stop key={z.name} offset={`${displayScale(z.max)}%`} stop-color={ZONE_PALETTE[z.name].color} />
  ));

  const bands = [];
  let from = START_ANGLE;
  for (let i = 0; i < zones.length; i++) {
    const to = angleOf(zones[i].max);
    const d = counterClockwiseArc(from, to);
    if (d) {
      bands.push(
        <path
          key={zones[i].name}
          d={d}
          fill="none"
          stroke={ZONE_PALETTE[zones[i].name].color}
          stroke-width={STROKE_WIDTH}
          opacity={0.12}
          stroke-linecap={i === 0 ? 'round' : 'butt'}
        />,
      );
    }
    from = to;
  }

  const ticks = zones.slice(0, -1).map((z) => {
    const angle = angleOf(z.max);
    const [x1, y1] = pointAt(angle, TICK_OUTER);
    const [x2, y2] = pointAt(angle, TICK_INNER);
    return <line key={z.name} x1={x1} y1={y1} x2={x2} y2={y2} stroke="#ffffff" stroke-width={1} opacity={0.2} />;
  });

  // The marker follows the raw limit, even below 20 where the zone table stops shrinking.
  const marker = angleOf(threshold);
  const [mx1, my1] = pointAt(marker, MARKER_INNER);
  const [mx2, my2] = pointAt(marker, MARKER_OUTER);
  const [lx, ly] = pointAt(marker, LABEL_RADIUS);
  const overlay = (
    <>
      {ticks}
      <line
        x1={mx1}
        y1={my1}
        x2={mx2}
        y2={my2}
        stroke={ZONE_PALETTE.TOO_LOUD.color}
        stroke-width={2.5}
        stroke-linecap="round"
        opacity={0.9}
      />
      <text class={s.limitLabel} x={lx} y={ly} text-anchor="middle" dominant-baseline="central">
        {limitText}
      </text>
    </>
  );

  const gradient = (
    <linearGradient id="arcGradient" x1="0" y1="0" x2="1" y2="1">
      {stops}
    </linearGradient>
  );
  return { gradient, bands: <>{bands}</>, overlay };
}

export function LevelGauge(props: LevelGaugeProps) {
  const { t, language } = useText();
  // A given prop makes the selector constant, so the store then causes no redraw for that field. The level
  // itself redraws nothing: only whether there is an arc at all does.
  const hasArc = useSession((st) => (props.level ?? st.level) > 0);
  const threshold = useSession((st) => props.threshold ?? st.threshold);
  const zone = useSession((st) => props.zone ?? st.zone);
  const isActive = useSession((st) => st.isActive);
  const streak = useSession((st) => (st.isActive ? st.streakSeconds : 0));
  const svgRef = useRef<SVGSVGElement>(null);

  // Rebuilt only when the limit (or the language of "LIMIT") changes; the same nodes let the renderer skip them.
  const parts = useMemo(() => limitParts(threshold, t('wave.limit')), [threshold, language]);

  // The dash offset, the blur deviation and the number change every frame: written straight into their
  // nodes, they cost a few attribute writes instead of a render of the whole dial.
  useLayoutEffect(() => {
    const svg = svgRef.current!;
    const arc = svg.querySelector<SVGPathElement>(`.${s.filledArc}`);
    const glow = svg.querySelector('filter')!;
    const blur = glow.querySelector('feGaussianBlur')!;
    const number = svg.querySelector<SVGTextElement>(`.${s.levelText}`)!;
    // Compared as numbers: a frame whose values did not change converts and writes nothing.
    let shownOffset = NaN;
    let shownBlur = NaN;
    let shownNumber = NaN;
    let shownRegion = '';
    // The arc eases to each new level over ARC_EASE_MS, as a CSS transition restarted by every level would,
    // but moves only when a level comes: a display faster than the levels draws no frames in between.
    let from = NaN;
    let to = NaN;
    let since = 0;
    let settle: ReturnType<typeof setTimeout> | undefined;
    const offsetAt = (t: number) => from + (to - from) * easeOut((t - since) / ARC_EASE_MS);
    // Whether the arc moved, having fitted the glow to itself.
    const moveArc = (target: number): boolean => {
      if (!arc) return false;
      const t = now();
      if (Number.isNaN(to)) {
        // A new arc starts where the level is.
        from = target;
        to = target;
      } else if (target !== to) {
        from = offsetAt(t);
        to = target;
        since = t;
      }
      const offset = t - since >= ARC_EASE_MS ? to : offsetAt(t);
      const moved = offset !== shownOffset;
      if (moved) {
        arc.setAttribute('stroke-dashoffset', String(offset));
        fitGlow(offset, shownBlur);
      }
      shownOffset = offset;
      // Ends the ease when no further level comes (paused, stopped, hidden).
      clearTimeout(settle);
      settle = offset === to ? undefined : setTimeout(() => moveArc(to), Math.max(0, since + ARC_EASE_MS - t));
      return moved;
    };
    // The glow's blur is most of a frame's drawing, and it costs by the area of its region: the region
    // holds the lit part of the arc and its glow only.
    const fitGlow = (offset: number, deviation: number) => {
      if (Number.isNaN(offset) || Number.isNaN(deviation)) return;
      const r = glowRegion(((TRACK_LENGTH - offset) / TRACK_LENGTH) * SWEEP, deviation);
      const text = `${r.x} ${r.y} ${r.width} ${r.height}`;
      if (text === shownRegion) return;
      shownRegion = text;
      glow.setAttribute('x', String(r.x));
      glow.setAttribute('y', String(r.y));
      glow.setAttribute('width', String(r.width));
      glow.setAttribute('height', String(r.height));
    };
    const write = (level: number) => {
      const scaled = displayScale(level) / 100;
      const deviation = Math.max(2, roundHalfUp(scaled * 6));
      const rounded = roundHalfUp(level);
      const widened = deviation !== shownBlur;
      if (widened) blur.setAttribute('stdDeviation', String(deviation));
      shownBlur = deviation;
      // A new deviation alone, the arc standing still, still widens or narrows the glow.
      if (!moveArc(TRACK_LENGTH - scaled * TRACK_LENGTH) && widened) fitGlow(shownOffset, deviation);
      if (rounded !== shownNumber) number.textContent = String(rounded);
      shownNumber = rounded;
    };
    if (props.level !== undefined) {
      write(props.level);
      return () => clearTimeout(settle);
    }
    // Every level moves an arc still on its way, whether or not the level itself changed.
    const unsubscribe = drawWhileShown(
      (st, prev) => {
        if (st.level !== prev.level) write(st.level);
        else if (shownOffset !== to) moveArc(to);
      },
      () => {
        // A new arc, or one back from hiding, stands where the level is now rather than easing from an old one.
        to = NaN;
        write(sessionStore.getState().level);
      },
    );
    return () => {
      clearTimeout(settle);
      unsubscribe();
    };
  }, [props.level, hasArc]);

  const wrapperClass =
    zone.name === 'TOO_LOUD'
      ? `${s.wrapper} ${s.shake}`
      : zone.name === 'GOOD' && isActive
        ? `${s.wrapper} ${s.pulse}`
        : s.wrapper;

  return (
    <div class={wrapperClass}>
      <svg ref={svgRef} class={s.svg} width={SIZE} height={SIZE} viewBox={`0 0 ${SIZE} ${SIZE}`} overflow="visible">
        <defs>
          {/* Blended in sRGB like CSS shadows: the default linear-light blend converts every pixel of the
              glow twice per frame and was the largest single cost of metering on a machine without a GPU. */}
          <filter id="arcGlow" color-interpolation-filters="sRGB" filterUnits="userSpaceOnUse">
            <feGaussianBlur in="SourceGraphic" result="blur" />
            <feMerge>
              <feMergeNode in="blur" />
              <feMergeNode in="SourceGraphic" />
            </feMerge>
          </filter>
          {parts.gradient}
        </defs>
        {parts.bands}
        {hasArc && (
          <path
            class={s.filledArc}
            d={TRACK_PATH}
            fill="none"
            stroke="url(#arcGradient)"
            stroke-width={STROKE_WIDTH}
            stroke-linecap="round"
            stroke-dasharray={DASH_ARRAY}
            filter="url(#arcGlow)"
          />
        )}
        {parts.overlay}
        <text class={s.levelText} x={110} y={100} text-anchor="middle" fill={ZONE_PALETTE[zone.name].color} />
        <text class={s.zoneText} x={110} y={120} text-anchor="middle" fill={ZONE_PALETTE[zone.name].color}>
          {t(`zones.${zone.name}`)}
        </text>
        {streak > 0 && (
          <text class={s.streakText} x={110} y={138} text-anchor="middle">
            {formatStreak(streak)}
          </text>
        )}
      </svg>
    </div>
  );
}
