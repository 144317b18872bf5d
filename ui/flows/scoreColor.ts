// The colour a session score is shown in, shared by the summary and the history panel.
import { ZONE_PALETTE } from '../styles/palette';

export const SCORE_COLORS = {
  high: ZONE_PALETTE.GOOD.color,
  middle: ZONE_PALETTE.LOUD.color,
  low: ZONE_PALETTE.TOO_LOUD.color,
} as const;

/** 75 and up green, 50 and up amber, below 50 red. */
export function scoreColor(score: number): string {
  if (score >= 75) return SCORE_COLORS.high;
  if (score >= 50) return SCORE_COLORS.middle;
  return SCORE_COLORS.low;
}
