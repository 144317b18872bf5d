// The colour a session score is shown in, shared by the summary and the history panel.

export const SCORE_COLORS = { high: '#76ff03', middle: '#ffc107', low: '#ff1744' } as const;

/** 75 and up green, 50 and up amber, below 50 red. */
export function scoreColor(score: number): string {
  if (score >= 75) return SCORE_COLORS.high;
  if (score >= 50) return SCORE_COLORS.middle;
  return SCORE_COLORS.low;
}
