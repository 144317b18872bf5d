// The one rounding rule of the engine: nearest integer, halves toward +infinity.

/**
 * Rounds to the nearest integer with halves going upward (2.5 → 3, −2.5 → −2).
 * Written out rather than left to Math.round so the rule stays explicit for negatives and
 * no reader has to wonder whether "upward" means "away from zero" here.
 */
export function roundHalfUp(x: number): number {
  const floor = Math.floor(x);
  return x - floor >= 0.5 ? floor + 1 : floor;
}

/** Clamps x into [lo, hi]. */
export function clamp(x: number, lo: number, hi: number): number {
  return x < lo ? lo : x > hi ? hi : x;
}
