// Level arithmetic: the A-weighted level of an analyser's byte spectrum and the smoother applied to it.
import { roundHalfUp } from './round';

/** Sample rate assumed when a caller gives none. */
export const DEFAULT_SAMPLE_RATE = 48000;

// A-weighting of IEC 61672-1 as an amplitude ratio, normalised so that 1 kHz weighs exactly 1.
function rawAWeight(f: number): number {
  const f2 = f * f;
  return (
    (12194 ** 2 * f2 * f2) / ((f2 + 20.6 ** 2) * Math.sqrt((f2 + 107.7 ** 2) * (f2 + 737.9 ** 2)) * (f2 + 12194 ** 2))
  );
}
const R1000 = rawAWeight(1000);

/** A-weighting factor of bin k of n bins at sample rate r (0 below 20 Hz). */
export function aWeightFactor(k: number, binCount: number, sampleRate: number): number {
  const f = (k * sampleRate) / (2 * binCount);
  return f < 20 ? 0 : rawAWeight(f) / R1000;
}

/** A-weighting factors for every bin, stored as 32-bit floats. */
export function aWeights(binCount: number, sampleRate: number): Float32Array<ArrayBuffer> {
  const weights = new Float32Array(binCount);
  for (let k = 0; k < binCount; k++) weights[k] = aWeightFactor(k, binCount, sampleRate);
  return weights;
}

// One entry for the whole process: the meter and the calibration wizard read spectra of the same
// shape, so recomputing on every frame would be pure waste.
const weightCache = { binCount: 0, sampleRate: 0, weights: new Float32Array(0), weightSum: 0 };

/**
 * The level 0..100 of a byte spectrum: the A-weighted root mean square of the bytes as a
 * percentage of 255. Allocates only when the spectrum's shape or rate differs from the last call.
 */
export function computeLevel(bytes: ArrayLike<number>, sampleRate: number = DEFAULT_SAMPLE_RATE): number {
  const n = bytes.length;
  if (n === 0) return 0;
  if (weightCache.binCount !== n || weightCache.sampleRate !== sampleRate) {
    const weights = aWeights(n, sampleRate);
    let sum = 0;
    for (let k = 0; k < n; k++) sum += weights[k];
    weightCache.binCount = n;
    weightCache.sampleRate = sampleRate;
    weightCache.weights = weights;
    weightCache.weightSum = sum;
  }
  const weights = weightCache.weights;
  const den = weightCache.weightSum;
  if (den === 0) return 0;
  let num = 0;
  for (let k = 0; k < n; k++) {
    const b = bytes[k];
    num += weights[k] * b * b;
  }
  const rms = Math.sqrt(num / den);
  return Math.min(100, roundHalfUp((rms / 255) * 100));
}

/** Exponential moving average of levels; keeps its value unrounded so rounding never accumulates. */
export class ExponentialSmoother {
  value = 0;
  initialized = false;

  constructor(readonly alpha: number = 0.3) {}

  /** Takes a new level and returns the smoothed one (the first sample passes through as it is). */
  update(x: number): number {
    if (!this.initialized) {
      this.value = x;
      this.initialized = true;
      return x;
    }
    this.value = this.alpha * x + (1 - this.alpha) * this.value;
    return roundHalfUp(this.value);
  }

  reset(): void {
    this.value = 0;
    this.initialized = false;
  }
}
