// The session timeline's layout: minutes merged into at most a few dozen columns, and a sparse time axis.
import { ZONE_NAMES, type ZoneMinute, type ZoneName } from '../engine';

/** Columns that stay at least 4 px wide with a 1 px gap in the summary's 312 px at a 420 px window. */
export const MAX_TIMELINE_COLUMNS = 60;

// Minutes per column, and between axis labels: round spans, so a column or a label starts on a round time.
const SPANS = [1, 2, 3, 5, 10, 15, 20, 30, 60, 90, 120, 180, 240, 360, 480, 720, 1440];
const AXIS_STEPS = [1, 2, 5, 10, 15, 30, 60, 120, 180, 240, 360, 720, 1440];
/** At most this many gaps between axis labels, so each label has room for "120 min". */
const AXIS_INTERVALS = 4;

export interface TimelineColumn {
  /** First minute the column covers, counted from 0. */
  startMinute: number;
  /** Minutes it covers: the span, or fewer for the last column. */
  minutes: number;
  /** Seconds per zone in the order of `ZONE_NAMES`. */
  seconds: ZoneMinute;
  total: number;
}

export interface TimelineLayout {
  /** Minutes per column. */
  span: number;
  columns: TimelineColumn[];
  /** Minutes the whole width stands for: every column a full span. */
  capacity: number;
}

/** Minutes per column for a session of `minutes`: the smallest round span that fits `maxColumns`. */
export function columnSpan(minutes: number, maxColumns = MAX_TIMELINE_COLUMNS): number {
  const span = SPANS.find((s) => Math.ceil(minutes / s) <= maxColumns);
  return span ?? Math.ceil(minutes / maxColumns);
}

/** Merges the minutes evenly into columns of one span; the last column may cover fewer. */
export function timelineColumns(minutes: readonly ZoneMinute[], maxColumns = MAX_TIMELINE_COLUMNS): TimelineLayout {
  const span = columnSpan(minutes.length, maxColumns);
  const columns: TimelineColumn[] = [];
  for (let start = 0; start < minutes.length; start += span) {
    const sums = [0, 0, 0, 0, 0];
    const end = Math.min(minutes.length, start + span);
    for (let m = start; m < end; m++) for (let z = 0; z < 5; z++) sums[z] += minutes[m][z];
    columns.push({
      startMinute: start,
      minutes: end - start,
      seconds: sums as unknown as ZoneMinute,
      total: sums.reduce((a, b) => a + b, 0),
    });
  }
  return { span, columns, capacity: columns.length * span };
}

/** Where the axis is labelled, in minutes from the start: 0, then every round step up to the width. */
export function axisMinutes(capacity: number): number[] {
  const step = AXIS_STEPS.find((s) => capacity / s <= AXIS_INTERVALS) ?? Math.ceil(capacity / AXIS_INTERVALS);
  const marks: number[] = [];
  for (let m = 0; m <= capacity; m += step) marks.push(m);
  return marks;
}

/** The zone with the most seconds (the quieter one on a tie), or undefined for an empty timeline. */
export function dominantZone(minutes: readonly ZoneMinute[]): ZoneName | undefined {
  const sums = [0, 0, 0, 0, 0];
  for (const minute of minutes) for (let z = 0; z < 5; z++) sums[z] += minute[z];
  let best = -1;
  for (let z = 0; z < 5; z++) if (sums[z] > 0 && (best < 0 || sums[z] > sums[best])) best = z;
  return best < 0 ? undefined : ZONE_NAMES[best];
}

/** How many minutes had any second in TOO_LOUD. */
export function tooLoudMinutes(minutes: readonly ZoneMinute[]): number {
  return minutes.filter((m) => m[4] > 0).length;
}
