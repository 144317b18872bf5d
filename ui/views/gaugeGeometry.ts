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
