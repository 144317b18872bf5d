// Calibration and scoring: a suggested limit from calibration levels and a session's 0..100 score.
import { clamp, roundHalfUp } from './round';
import type { ZoneName } from './zones';

export const DEFAULT_THRESHOLD = 70;
export const MIN_SUGGESTED_THRESHOLD = 40;
export const MAX_SUGGESTED_THRESHOLD = 95;

/**
 * A limit from calibration levels: the 90th percentile after dropping the loudest 5 % (at least one
 * sample), so a cough does not set the limit; 70 when there is too little to measure.
 */
export function suggestThreshold(samples: readonly number[]): number {
  if (samples.length === 0) return DEFAULT_THRESHOLD;
  const sorted = samples.slice().sort((a, b) => a - b);
  const drop = Math.max(1, Math.ceil(sorted.length * 0.05));
  const remaining = sorted.length - drop;
  if (remaining <= 0) return DEFAULT_THRESHOLD;
  const p = Math.min(Math.floor(0.9 * remaining), remaining - 1);
  return clamp(roundHalfUp(sorted[p]), MIN_SUGGESTED_THRESHOLD, MAX_SUGGESTED_THRESHOLD);
}

/**
 * Score 0..100 of a session: GOOD and QUIET time earns 125 per whole session, TOO_LOUD time costs 50;
 * SILENT and LOUD time count neither way.
 */
export function sessionScore(zoneSeconds: Partial<Record<ZoneName, number>>, totalSeconds: number): number {
  if (totalSeconds === 0) return 0;
  const good = (zoneSeconds.GOOD ?? 0) + (zoneSeconds.QUIET ?? 0);
  const loud = zoneSeconds.TOO_LOUD ?? 0;
  const raw = (good / totalSeconds) * 125 - (loud / totalSeconds) * 50;
  return clamp(roundHalfUp(raw), 0, 100);
}
