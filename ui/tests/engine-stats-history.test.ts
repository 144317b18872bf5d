// Suggested limit, session score, and the session history log with its challenge rule.
import { beforeEach, describe, expect, it } from 'vitest';
import {
  appendSessionRecord,
  loadSessionHistory,
  SESSION_HISTORY_KEY,
  suggestChallengeThreshold,
  type SessionRecord,
} from '../engine/history';
import { sessionScore, suggestThreshold } from '../engine/stats';

const rising = (n: number): number[] => Array.from({ length: n }, (_, i) => 40 + i);
const repeat = (value: number, n: number): number[] => new Array<number>(n).fill(value);

describe('suggestThreshold', () => {
  it.each([
    ['no samples', [], 70],
    ['one sample', [55], 70],
    [
      '20×30, 60×50, 15×65, 5×90 (shuffled)',
      [...repeat(90, 5), ...repeat(30, 20), ...repeat(65, 15), ...repeat(50, 60)],
      65,
    ],
    ['ten rising samples with one spike', [62, 64, 66, 68, 70, 72, 74, 76, 78, 98], 78],
    ['30 and 60', [30, 60], 40],
    ['all at 10', repeat(10, 50), 40],
    ['all at 99', repeat(99, 50), 95],
    // Distinct levels 40, 41, …: the chosen position shows how many were dropped.
    ['20 distinct: one dropped, position 17 of 19', rising(20), 57],
    ['21 distinct: two dropped, position 17 of 19', rising(21), 57],
    ['41 distinct: three dropped, position 34 of 38', rising(41), 74],
  ])('%s → %i', (_name, samples, limit) => {
    expect(suggestThreshold(samples)).toBe(limit);
  });

  it('leaves the caller’s list in its order', () => {
    const samples = [70, 40, 60];
    suggestThreshold(samples);
    expect(samples).toEqual([70, 40, 60]);
  });
});

describe('sessionScore', () => {
  it.each([
    [{ GOOD: 80, SILENT: 20 }, 100, 100],
    [{ GOOD: 40, QUIET: 20, LOUD: 30, TOO_LOUD: 10 }, 100, 70],
    [{ GOOD: 50, LOUD: 10, TOO_LOUD: 40 }, 100, 43],
    [{ SILENT: 100 }, 100, 0],
    [{ QUIET: 45, SILENT: 55 }, 100, 56],
    [{ QUIET: 100 }, 100, 100],
    [{ GOOD: 30, TOO_LOUD: 70 }, 100, 3],
    [{ TOO_LOUD: 100 }, 100, 0],
    [{ GOOD: 50 }, 0, 0],
  ])('%j over %i s → %i', (zones, total, score) => {
    expect(sessionScore(zones, total)).toBe(score);
  });
});

const record = (score: number, i = 0): SessionRecord => ({
  date: new Date(Date.UTC(2026, 0, 1, 12, 0, i)).toISOString(),
  score,
  durationSeconds: 60 + i,
  bestStreak: 30,
  threshold: 70,
});

describe('session history log', () => {
  beforeEach(() => localStorage.clear());

  it('stores records compactly with the keys in their order and reads them back', () => {
    const r = record(88);
    appendSessionRecord({ threshold: 70, bestStreak: 30, durationSeconds: 60, score: 88, date: r.date });
    expect(localStorage.getItem(SESSION_HISTORY_KEY)).toBe(
      '[{"date":"2026-01-01T12:00:00.000Z","score":88,"durationSeconds":60,"bestStreak":30,"threshold":70}]',
    );
    expect(loadSessionHistory()).toEqual([r]);
  });

  it('keeps the last 30: the 31st append drops the oldest', () => {
    for (let i = 1; i <= 31; i++) appendSessionRecord(record(i, i));
    const list = loadSessionHistory();
    expect(list).toHaveLength(30);
    expect(list.map((r) => r.score)).toEqual(Array.from({ length: 30 }, (_, i) => i + 2));
  });

  it.each([
    ['nothing stored', null],
    ['an empty value', ''],
    ['text that is not JSON', '{oops'],
    ['a JSON object', '{"date":"x"}'],
    ['a JSON number', '42'],
  ])('reads %s as an empty list, and the next append leaves one record', (_name, stored) => {
    if (stored !== null) localStorage.setItem(SESSION_HISTORY_KEY, stored);
    expect(loadSessionHistory()).toEqual([]);
    appendSessionRecord(record(75));
    expect(loadSessionHistory()).toEqual([record(75)]);
  });

  it('leaves out entries that are not records, keeping odd fields as stored', () => {
    localStorage.setItem(SESSION_HISTORY_KEY, '[null,3,"x",[1],{"score":"high"}]');
    expect(loadSessionHistory()).toEqual([{ score: 'high' }]);
    expect(suggestChallengeThreshold([...loadSessionHistory(), record(90), record(90)], 70)).toBeUndefined();
  });

  it('does not throw when storage refuses the write', () => {
    const full = localStorage.setItem;
    localStorage.setItem = () => {
      throw new DOMException('full', 'QuotaExceededError');
    };
    try {
      expect(() => appendSessionRecord(record(75))).not.toThrow();
    } finally {
      localStorage.setItem = full;
    }
  });
});

describe('suggestChallengeThreshold', () => {
  it.each([
    ['two records', [90, 95], 70, undefined],
    ['70, 85, 90 at 70', [70, 85, 90], 70, 67],
    ['70, 85, 90 at 33', [70, 85, 90], 33, 30],
    ['70, 85, 90 at 32', [70, 85, 90], 32, undefined],
    ['90, 69, 90', [90, 69, 90], 70, undefined],
    ['50, 80, 80, 80: only the last three count', [50, 80, 80, 80], 60, 57],
  ])('%s → %s', (_name, scores, threshold, offer) => {
    expect(
      suggestChallengeThreshold(
        scores.map((s) => record(s)),
        threshold,
      ),
    ).toBe(offer);
  });
});
