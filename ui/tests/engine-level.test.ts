// A-weighting, the level of a byte spectrum, and the level smoother.
import { describe, expect, it } from 'vitest';
import { aWeights, computeLevel, ExponentialSmoother } from '../engine/level';
import { roundHalfUp } from '../engine/round';

const filled = (value: number, n = 128): Uint8Array => new Uint8Array(n).fill(value);
const bands = (): Uint8Array => {
  const b = new Uint8Array(128);
  for (let k = 1; k <= 20; k++) b[k] = 180;
  for (let k = 21; k < 128; k++) b[k] = 60;
  return b;
};

describe('A-weighting factors for 128 bins at 48000 Hz', () => {
  const w = aWeights(128, 48000);
  it.each([
    [0, 0],
    [1, 0.2656],
    [5, 0.9765],
    [16, 1.1519],
    [64, 0.6383],
    [127, 0.2614],
  ])('bin %i → %f', (bin, factor) => {
    expect(w[bin]).toBeCloseTo(factor, 4);
  });
  it('sum to about 85.105 and weigh 1 kHz exactly 1', () => {
    expect(w.reduce((a, b) => a + b, 0)).toBeCloseTo(85.105, 3);
    // With 24 bins at 48 kHz, bin 1 sits exactly on 1000 Hz.
    expect(aWeights(24, 48000)[1]).toBeCloseTo(1, 6);
  });
});

describe('computeLevel', () => {
  const onlyBin16 = new Uint8Array(128);
  onlyBin16[16] = 255;
  const zeroBin0 = filled(200);
  zeroBin0[0] = 0;
  it.each([
    ['every byte 128', filled(128), 48000, 50],
    ['every byte 255', filled(255), 48000, 100],
    ['every byte 0', filled(0), 48000, 0],
    ['bin 0 at 0, the rest 200', zeroBin0, 48000, 78],
    ['only bin 16 at 255', onlyBin16, 48000, 12],
    ['bins 1–20 at 180, the rest 60', bands(), 48000, 40],
    ['the same bands at 44100 Hz', bands(), 44100, 39],
    ['a plain number array', Array.from(filled(128)), undefined, 50],
  ] as const)('%s → %i', (_name, bytes, rate, level) => {
    expect(computeLevel(bytes, rate)).toBe(level);
  });

  it('is 0 for an empty spectrum and for a single bin (whose only weight is 0)', () => {
    expect(computeLevel(new Uint8Array(0))).toBe(0);
    expect(computeLevel([])).toBe(0);
    expect(computeLevel([255])).toBe(0);
  });

  it('recomputes the cached weights when length or rate change, and back again', () => {
    const b = bands();
    const sequence = [
      computeLevel(b, 48000),
      computeLevel(b, 44100),
      computeLevel(b.subarray(0, 64), 48000),
      computeLevel(b, 48000),
    ];
    expect(sequence[0]).toBe(40);
    expect(sequence[1]).toBe(39);
    expect(sequence[3]).toBe(40);
    // 64 bins at 48 kHz put the 180 band on other frequencies: it must not reuse the 128-bin weights.
    const w64 = aWeights(64, 48000);
    let num = 0;
    let den = 0;
    for (let k = 0; k < 64; k++) {
      num += w64[k] * b[k] * b[k];
      den += w64[k];
    }
    expect(sequence[2]).toBe(roundHalfUp((Math.sqrt(num / den) / 255) * 100));
  });
});

describe('ExponentialSmoother', () => {
  it('passes the first level and blends the rest with alpha 0.3', () => {
    const s = new ExponentialSmoother();
    expect([50, 100, 100, 100, 0].map((x) => s.update(x))).toEqual([50, 65, 76, 83, 58]);
  });
  it('starts over after reset', () => {
    const s = new ExponentialSmoother();
    s.update(90);
    s.reset();
    expect([s.value, s.initialized]).toEqual([0, false]);
    expect(s.update(20)).toBe(20);
  });
});
