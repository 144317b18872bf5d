// The session timeline: minutes counted by the store, their place in the stored record, and the columns a
// view merges them into.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { StoreApi } from 'zustand/vanilla';
import { installManualClock, setClock, type ManualClock } from '../engine/clock';
import {
  appendSessionRecord,
  loadSessionHistory,
  MAX_SESSION_RECORDS,
  MAX_TIMELINE_MINUTES,
  SESSION_HISTORY_KEY,
  type SessionRecord,
} from '../engine/history';
import { createSessionStore, tooLoudAverage, type SessionStore, type ZoneMinute } from '../engine/store';
import { resetZoneClassifier, setZoneThreshold, ZONE_NAMES } from '../engine/zones';
import { sessionsCsv } from '../flows/csv';
import { axisMinutes, columnSpan, dominantZone, timelineColumns, tooLoudMinutes } from '../flows/timeline';

let clock: ManualClock;
let store: StoreApi<SessionStore>;
const state = (): SessionStore => store.getState();

// Levels on the limit-70 table: 8 SILENT, 25 QUIET, 50 GOOD, 66 LOUD, 90 TOO_LOUD.
const LEVEL = { silent: 8, quiet: 25, good: 50, loud: 66, tooLoud: 90 } as const;

/** `seconds` of speech at one level: ten levels 100 ms apart on the clock, then the store's tick. */
function speak(level: number, seconds: number): void {
  for (let s = 0; s < seconds; s++) {
    for (let f = 0; f < 10; f++) {
      clock.advance(100);
      state().setLevel(level);
    }
    state().incrementSessionTime();
  }
}

/** A pause as the meter makes one: a 0 level, then no ticks while the clock runs on. */
function pause(ms: number): void {
  state().setPaused(true);
  state().setLevel(0);
  clock.advance(ms);
  state().setPaused(false);
}

beforeEach(() => {
  clock = installManualClock(1_700_000_000_000);
  setZoneThreshold(70);
  resetZoneClassifier();
  tooLoudAverage.reset();
  store = createSessionStore({ alert() {}, recovery() {}, milestone() {} });
});
afterEach(() => setClock(null));

describe('minutes counted by the store', () => {
  it.each<[string, () => void, ZoneMinute[]]>([
    ['under a minute', () => speak(LEVEL.good, 20), [[0, 0, 20, 0, 0]]],
    [
      'three minutes with a loud passage',
      () => {
        speak(LEVEL.good, 60);
        speak(LEVEL.good, 20);
        speak(LEVEL.tooLoud, 30);
        speak(LEVEL.good, 10);
        speak(LEVEL.quiet, 60);
      },
      [
        [0, 0, 60, 0, 0],
        [0, 0, 30, 0, 30],
        [0, 60, 0, 0, 0],
      ],
    ],
    [
      'a pause in the middle leaves no gap',
      () => {
        speak(LEVEL.good, 40);
        pause(5 * 60_000);
        speak(LEVEL.loud, 40);
      },
      [
        [0, 0, 40, 20, 0],
        [0, 0, 0, 20, 0],
      ],
    ],
    [
      'a minute boundary falls on the 60th counted second',
      () => {
        speak(LEVEL.silent, 60);
        speak(LEVEL.silent, 1);
      },
      [
        [60, 0, 0, 0, 0],
        [1, 0, 0, 0, 0],
      ],
    ],
  ])('%s', (_name, session, expected) => {
    session();
    const s = state();
    expect(s.zoneMinutes).toEqual(expected);
    // The minutes always add up to the zone totals the summary's bars show.
    ZONE_NAMES.forEach((name, z) => expect(s.zoneMinutes.reduce((sum, m) => sum + m[z], 0)).toBe(s.zoneTime[name]));
  });

  it('keeps counting across stop and start, and empties on a reset', () => {
    speak(LEVEL.good, 50);
    const before = state().zoneMinutes;
    speak(LEVEL.good, 20);
    expect(before).toEqual([[0, 0, 50, 0, 0]]); // a new list on each tick: views compare by identity
    expect(state().zoneMinutes).toEqual([
      [0, 0, 60, 0, 0],
      [0, 0, 10, 0, 0],
    ]);
    state().resetSession();
    expect(state().zoneMinutes).toEqual([]);
  });
});

describe('the timeline in the stored record', () => {
  const base = (i: number): SessionRecord => ({
    date: new Date(Date.UTC(2026, 0, 1, 12, i, 5, 120)).toISOString(),
    score: 60 + i,
    durationSeconds: 3725 + i,
    bestStreak: 45,
    threshold: 70,
  });
  const minutes = (n: number, m: ZoneMinute = [0, 5, 45, 10, 0]): ZoneMinute[] => Array.from({ length: n }, () => m);

  beforeEach(() => localStorage.clear());

  it('is written after the old keys, and an older history loads and exports exactly as before', () => {
    // A history written before the timeline existed, byte for byte.
    const old = [base(0), base(1), base(2)];
    const oldText = JSON.stringify(old);
    localStorage.setItem(SESSION_HISTORY_KEY, oldText);
    const fixture = readFileSync(resolve(__dirname, 'fixtures/sessions-before-timeline.csv'), 'utf8');
    expect(loadSessionHistory()).toEqual(old);
    expect(sessionsCsv(loadSessionHistory())).toBe(fixture);

    appendSessionRecord({ ...base(3), zoneMinutes: [[0, 12, 40, 8, 0]] });
    const stored = localStorage.getItem(SESSION_HISTORY_KEY)!;
    expect(stored.startsWith(oldText.slice(0, -1) + ',')).toBe(true); // the old records untouched
    expect(stored.endsWith('"threshold":70,"zoneMinutes":[[0,12,40,8,0]]}]')).toBe(true);
    // The export of the old three is unchanged by a new record beside them.
    expect(sessionsCsv(loadSessionHistory().slice(0, 3))).toBe(fixture);
    expect(sessionsCsv(loadSessionHistory())).toBe(`${fixture}\n2026-01-01T12:03:05.120Z,63,62:08,00:45,70`);
  });

  it.each([
    ['a text', '"0,12,40,8,0"'],
    ['null', 'null'],
    ['an empty list', '[]'],
    ['a minute of four zones', '[[0,12,40,8]]'],
    ['a minute that is not a list', '[5]'],
    ['a fractional second', '[[0,1.5,40,8,0]]'],
    ['a negative second', '[[0,-1,40,8,0]]'],
    ['a number as text', '[[0,"12",40,8,0]]'],
    ['a minute of 61 seconds', '[[1,12,40,8,0]]'],
    ['more minutes than kept', JSON.stringify(minutes(MAX_TIMELINE_MINUTES + 1))],
  ])('drops %s and keeps the record', (_name, member) => {
    const text = JSON.stringify([base(0)]).replace(/}]$/, `,"zoneMinutes":${member},"extra":"kept"}]`);
    localStorage.setItem(SESSION_HISTORY_KEY, text);
    expect(loadSessionHistory()).toEqual([{ ...base(0), extra: 'kept' }]);
  });

  it('is not stored for a session longer than a day of counted time', () => {
    appendSessionRecord({ ...base(0), zoneMinutes: minutes(MAX_TIMELINE_MINUTES + 1) });
    appendSessionRecord({ ...base(1), zoneMinutes: minutes(MAX_TIMELINE_MINUTES) });
    const [long, day] = loadSessionHistory();
    expect(long).toEqual(base(0));
    expect(day.zoneMinutes).toHaveLength(MAX_TIMELINE_MINUTES);
  });

  it('keeps a 4-hour record to a few KiB and the fullest history far inside local storage', () => {
    // The widest minute JSON can hold: five two-digit counts that add up to 60.
    const widest: ZoneMinute = [10, 10, 10, 10, 20];
    const fourHours = JSON.stringify({ ...base(0), zoneMinutes: minutes(240, widest) });
    expect(fourHours.length).toBeLessThan(4.5 * 1024);
    for (let i = 0; i < MAX_SESSION_RECORDS; i++)
      appendSessionRecord({ ...base(i), zoneMinutes: minutes(MAX_TIMELINE_MINUTES, widest) });
    const stored = localStorage.getItem(SESSION_HISTORY_KEY)!;
    expect(loadSessionHistory().every((r) => r.zoneMinutes?.length === MAX_TIMELINE_MINUTES)).toBe(true);
    // Chromium gives a page 5 MiB of local storage; the worst case uses about a seventh.
    expect(stored.length).toBeLessThan(0.75 * 1024 * 1024);
  });

  it('gives up the timelines, not the new record, when storage refuses the full list', () => {
    appendSessionRecord({ ...base(0), zoneMinutes: minutes(3) });
    const setItem = localStorage.setItem.bind(localStorage);
    const limited = vi.spyOn(localStorage, 'setItem').mockImplementation((key, value) => {
      if (value.includes('zoneMinutes')) throw new DOMException('full', 'QuotaExceededError');
      setItem(key, value);
    });
    try {
      appendSessionRecord({ ...base(1), zoneMinutes: minutes(3) });
    } finally {
      limited.mockRestore();
    }
    expect(loadSessionHistory()).toEqual([base(0), base(1)]);
  });
});

describe('timeline columns', () => {
  it.each([
    // minutes, minutes per column, columns, axis labels (minutes)
    [1, 1, 1, [0, 1]],
    [3, 1, 3, [0, 1, 2, 3]],
    [60, 1, 60, [0, 15, 30, 45, 60]],
    [61, 2, 31, [0, 30, 60]],
    [240, 5, 48, [0, 60, 120, 180, 240]],
    [241, 5, 49, [0, 120, 240]],
    [1440, 30, 48, [0, 360, 720, 1080, 1440]],
  ])('%i minutes merge into spans of %i, %i columns', (n, span, count, axis) => {
    const mins = Array.from({ length: n }, (_, i): ZoneMinute => [i % 7, 0, 60 - (i % 7), 0, 0]);
    const layout = timelineColumns(mins);
    expect(columnSpan(n)).toBe(span);
    expect(layout.span).toBe(span);
    expect(layout.columns).toHaveLength(count);
    expect(layout.columns.length).toBeLessThanOrEqual(60);
    expect(axisMinutes(layout.capacity)).toEqual(axis);
    // Merging moves seconds between columns, never loses or invents any.
    const total = (ms: readonly ZoneMinute[], z: number) => ms.reduce((sum, m) => sum + m[z], 0);
    for (let z = 0; z < 5; z++)
      expect(
        total(
          layout.columns.map((c) => c.seconds),
          z,
        ),
      ).toBe(total(mins, z));
    const last = layout.columns[count - 1];
    expect(last.startMinute + last.minutes).toBe(n);
  });

  it('names the zone with most time and counts the minutes with any too-loud second', () => {
    const mins: ZoneMinute[] = [
      [0, 0, 60, 0, 0],
      [0, 0, 20, 10, 30],
      [0, 50, 0, 0, 10],
    ];
    expect(dominantZone(mins)).toBe('GOOD');
    expect(tooLoudMinutes(mins)).toBe(2);
    expect(dominantZone([])).toBeUndefined();
  });
});
