// CSS timing functions for what a view eases itself, one step per level, instead of leaving it to a CSS
// transition that would draw a frame on every display refresh in between.

/** The CSS timing function cubic-bezier(x1, y1, x2, y2) as progress (0..1) → eased progress. */
export function cubicBezier(x1: number, y1: number, x2: number, y2: number): (p: number) => number {
  const at = (a: number, b: number, s: number) => 3 * (1 - s) * (1 - s) * s * a + 3 * (1 - s) * s * s * b + s * s * s;
  return (p) => {
    if (p <= 0) return 0;
    if (p >= 1) return 1;
    // x(s) rises monotonically for x1, x2 in 0..1: its parameter s for x = p by bisection, then y(s).
    let lo = 0;
    let hi = 1;
    let s = p;
    for (let i = 0; i < 30; i++) {
      s = (lo + hi) / 2;
      if (at(x1, x2, s) < p) lo = s;
      else hi = s;
    }
    return at(y1, y2, s);
  };
}

/** CSS's `ease`. */
export const ease = cubicBezier(0.25, 0.1, 0.25, 1);
/** CSS's `ease-out`. */
export const easeOut = cubicBezier(0, 0, 0.58, 1);
