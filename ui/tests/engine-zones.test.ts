// Zone tables, the hysteresis classifier, the display scale and the rounding rule they rest on.
import { beforeEach, describe, expect, it } from 'vitest';
import { clamp, roundHalfUp } from '../engine/round';
import {
  buildZoneTable,
  classifyZone,
  currentZoneTable,
  displayScale,
  resetZoneClassifier,
  setZoneThreshold,
  type ZoneName,
} from '../engine/zones';
import { ZONE_PALETTE } from '../styles/palette';

describe('roundHalfUp', () => {
  it.each([
    [2.5, 3],
    [2.4999, 2],
    [-2.5, -2],
    [-2.6, -3],
    [-0.5, 0],
    [59.5, 60],
    [0.49999999999999994, 0],
    [7, 7],
  ])('%f → %i', (x, r) => expect(roundHalfUp(x)).toBe(r));
  it('clamps', () => expect([clamp(-1, 0, 9), clamp(5, 0, 9), clamp(12, 0, 9)]).toEqual([0, 5, 9]));
});

describe('buildZoneTable', () => {
  it.each([
    [0, [4, 10, 17, 20, 100]],
    [15, [4, 10, 17, 20, 100]],
    [20, [4, 10, 17, 20, 100]],
    [30, [6, 15, 26, 30, 100]],
    [50, [10, 25, 43, 50, 100]],
    [70, [14, 35, 60, 70, 100]],
    [72, [14, 36, 61, 72, 100]],
    [90, [18, 45, 77, 90, 100]],
    [100, [20, 50, 85, 100, 100]],
  ])('threshold %i → bounds %j', (threshold, bounds) => {
    expect(buildZoneTable(threshold).map((z) => z.max)).toEqual(bounds);
  });

  it('keeps the fixed names in ascending order, each with its colour and tint in the palette', () => {
    expect(buildZoneTable(70).map((z) => [z.name, ZONE_PALETTE[z.name].color, ZONE_PALETTE[z.name].bg])).toEqual([
      ['SILENT', '#2ecc71', '#0a1f12'],
      ['QUIET', '#00bcd4', '#071a1f'],
      ['GOOD', '#76ff03', '#0f1f04'],
      ['LOUD', '#ffc107', '#1f1400'],
      ['TOO_LOUD', '#ff1744', '#1f0007'],
    ]);
  });
});

describe('classifyZone', () => {
  beforeEach(() => {
    setZoneThreshold(70);
    resetZoneClassifier();
  });
  // Walks the classifier through levels from a start zone and records the zone after each one.
  const walk = (start: number, levels: number[]): ZoneName[] => {
    classifyZone(start);
    return levels.map((l) => classifyZone(l).name);
  };

  it.each([
    ['from SILENT: 17 stays, 18 goes up', 0, [17, 18], ['SILENT', 'QUIET']],
    ['from QUIET: 38 stays, 39 goes up', 18, [38, 39], ['QUIET', 'GOOD']],
    ['GOOD / LOUD at 64 up and 57 down', 50, [63, 64, 58, 57], ['GOOD', 'LOUD', 'LOUD', 'GOOD']],
    ['from TOO_LOUD: 68 stays, 67 goes down', 100, [68, 67], ['TOO_LOUD', 'LOUD']],
    ['from TOO_LOUD: 0 lands in SILENT at once', 100, [0], ['SILENT']],
    ['from GOOD: 33 stays although below 35, 32 goes down', 50, [33, 32], ['GOOD', 'QUIET']],
    ['SILENT / QUIET at 11 down', 20, [12, 11], ['QUIET', 'SILENT']],
    ['from SILENT: 100 in one call', 0, [100], ['TOO_LOUD']],
    ['the same level twice gives the same zone', 0, [40, 40], ['GOOD', 'GOOD']],
  ] as const)('%s', (_name, start, levels, zones) => {
    expect(walk(start, [...levels])).toEqual(zones);
  });

  it('cannot enter TOO_LOUD from below with threshold 97', () => {
    setZoneThreshold(97);
    expect(classifyZone(100).name).toBe('LOUD');
    expect(classifyZone(100).name).toBe('LOUD');
  });

  it('keeps its index across a threshold change, so a level near the new bound stays put', () => {
    expect(walk(65, [62]).at(-1)).toBe('LOUD');
    setZoneThreshold(72);
    expect(currentZoneTable()[2].max).toBe(61);
    expect(classifyZone(62).name).toBe('LOUD');
    resetZoneClassifier();
    expect(classifyZone(62).name).toBe('GOOD');
  });
});

describe('displayScale', () => {
  it.each([
    [-5, 0],
    [0, 0],
    [1, 10],
    [4, 20],
    [10, 32],
    [25, 50],
    [50, 71],
    [70, 84],
    [90, 95],
    [100, 100],
  ])('%i → %i', (level, pos) => expect(displayScale(level)).toBe(pos));
});
