// Geometry of the 270° level dial: angles, points and the SVG arc path texts.

import { displayScale } from '../engine';

export const CENTER = 110;
export const TRACK_RADIUS = 90;
export const STROKE_WIDTH = 14;
export const START_ANGLE = 135;
export const SWEEP = 270;
/** Length of the track, the dash length that lets one fixed path show any part of it. */
export const TRACK_LENGTH = (SWEEP / 360) * 2 * Math.PI * TRACK_RADIUS;
/** Arcs shorter than this are left out, so an empty zone leaves no round-cap dot. */
export const MIN_ARC_DEGREES = 0.5;

/** Angle of a value on the dial, clockwise from 12 o'clock, through the display scale. */
export function angleOf(value: number): number {
  return START_ANGLE + (displayScale(value) / 100) * SWEEP;
}

/** The point at an angle and radius, in SVG coordinates (y grows downward). */
export function pointAt(angle: number, radius = TRACK_RADIUS): [number, number] {
  const r = ((angle - 90) * Math.PI) / 180;
  return [CENTER + radius * Math.cos(r), CENTER + radius * Math.sin(r)];
}

// Numbers go out through String(), which writes the shortest text that reads back to the same double.
function arc(from: [number, number], to: [number, number], largeArc: boolean, sweepFlag: 0 | 1): string {
  const r = TRACK_RADIUS;
  return `M ${from[0]} ${from[1]} A ${r} ${r} 0 ${largeArc ? 1 : 0} ${sweepFlag} ${to[0]} ${to[1]}`;
}

/** Clockwise arc from angle s to angle e (s ≤ e); empty when shorter than half a degree. */
export function clockwiseArc(s: number, e: number): string {
  if (e - s < MIN_ARC_DEGREES) return '';
  return arc(pointAt(s), pointAt(e), e - s > 180, 1);
}

/** The same arc drawn from e back to s. */
export function counterClockwiseArc(s: number, e: number): string {
  if (e - s < MIN_ARC_DEGREES) return '';
  return arc(pointAt(e), pointAt(s), e - s > 180, 0);
}

/** The whole track, start to end; the level arc reuses it and only moves its dash offset. */
export const TRACK_PATH = clockwiseArc(START_ANGLE, START_ANGLE + SWEEP);

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The bounding box of the track's centre line from angle s clockwise to angle e. */
function arcBounds(s: number, e: number): Box {
  const points = [pointAt(s), pointAt(e)];
  // The circle's outermost points that the arc passes: straight down, left, up and right of the centre.
  for (let a = Math.ceil(s / 90) * 90; a < e; a += 90) points.push(pointAt(a));
  const xs = points.map((p) => p[0]);
  const ys = points.map((p) => p[1]);
  const x = Math.min(...xs);
  const y = Math.min(...ys);
  return { x, y, width: Math.max(...xs) - x, height: Math.max(...ys) - y };
}

/** The filter region the glow would have by default: the track's own bounding box and 10 % around it. */
const TRACK_BOUNDS = arcBounds(START_ANGLE, START_ANGLE + SWEEP);
export const DEFAULT_GLOW_REGION: Box = {
  x: TRACK_BOUNDS.x - 0.1 * TRACK_BOUNDS.width,
  y: TRACK_BOUNDS.y - 0.1 * TRACK_BOUNDS.height,
  width: 1.2 * TRACK_BOUNDS.width,
  height: 1.2 * TRACK_BOUNDS.height,
};

/**
 * The glow's filter region for an arc showing `degrees` of the track blurred with `deviation`: the stroke with
 * its round caps and three deviations of blur around it (where the blur ends), in whole units, within the
 * default region, so that it draws the same pixels. The blur costs by the area it covers, and a low level
 * lights only a corner of the dial.
 */
export function glowRegion(degrees: number, deviation: number): Box {
  const arc = arcBounds(START_ANGLE, START_ANGLE + Math.max(0, Math.min(SWEEP, degrees)));
  const margin = STROKE_WIDTH / 2 + 3 * deviation + 1;
  const d = DEFAULT_GLOW_REGION;
  const x0 = Math.max(d.x, Math.floor(arc.x - margin));
  const y0 = Math.max(d.y, Math.floor(arc.y - margin));
  const x1 = Math.min(d.x + d.width, Math.ceil(arc.x + arc.width + margin));
  const y1 = Math.min(d.y + d.height, Math.ceil(arc.y + arc.height + margin));
  return { x: x0, y: y0, width: x1 - x0, height: y1 - y0 };
}
