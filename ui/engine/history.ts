// The log of finished sessions in local storage: the last 30, oldest first, as one compact JSON text.
import type { ZoneMinute } from './store';

/** One finished session; keys in the order they are written. */
export interface SessionRecord {
  /** ISO 8601 UTC with milliseconds, e.g. "2026-03-01T18:04:05.120Z". */
  date: string;
  score: number;
  durationSeconds: number;
  bestStreak: number;
  threshold: number;
  /**
   * The session minute by minute: per minute of counted time the seconds in SILENT, QUIET, GOOD, LOUD and
   * TOO_LOUD, e.g. [[0,12,40,8,0],[0,0,21,9,30]]. Absent in records made before it existed, and for
   * sessions longer than `MAX_TIMELINE_MINUTES`.
   */
  zoneMinutes?: readonly ZoneMinute[];
}

export const SESSION_HISTORY_KEY = 'murmelo_session_history';
export const MAX_SESSION_RECORDS = 30;
export const CHALLENGE_MIN_SCORE = 70;
export const CHALLENGE_STEP = 3;
export const CHALLENGE_FLOOR = 30;
/**
 * The longest timeline a record keeps: a day of counted time. A minute is at most 17 characters of JSON,
 * so 30 such records stay near 0.7 MiB, far inside the 5 MiB local storage gives a page.
 */
export const MAX_TIMELINE_MINUTES = 1440;

function storage(): Storage | null {
  // Reading the property itself throws where storage is disabled.
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

/**
 * The stored sessions, oldest first; an empty list when nothing readable is stored. Fields are
 * returned as stored, but entries that are not objects at all are left out: no reader could show
 * them and every reader would trip over them.
 */
export function loadSessionHistory(): SessionRecord[] {
  try {
    const text = storage()?.getItem(SESSION_HISTORY_KEY);
    if (!text) return [];
    const parsed: unknown = JSON.parse(text);
    if (!Array.isArray(parsed)) return [];
    return parsed
      .filter((r): r is SessionRecord => typeof r === 'object' && r !== null && !Array.isArray(r))
      .map(withoutBadTimeline);
  } catch {
    return [];
  }
}

/**
 * Whether `value` is a timeline a view can draw: 1 to `MAX_TIMELINE_MINUTES` minutes, each five whole
 * second counts that add up to at most a minute.
 */
export function isZoneMinutes(value: unknown): value is ZoneMinute[] {
  if (!Array.isArray(value) || value.length === 0 || value.length > MAX_TIMELINE_MINUTES) return false;
  return value.every((minute: unknown) => {
    if (!Array.isArray(minute) || minute.length !== 5) return false;
    let sum = 0;
    for (const v of minute) {
      if (!Number.isInteger(v) || v < 0) return false;
      sum += v as number;
    }
    return sum <= 60;
  });
}

// A timeline that storage mangled is dropped; the record's own figures stay as stored.
function withoutBadTimeline(record: SessionRecord): SessionRecord {
  if (!('zoneMinutes' in record) || isZoneMinutes(record.zoneMinutes)) return record;
  const { zoneMinutes: _dropped, ...rest } = record;
  return rest;
}

/**
 * Adds a session at the end, keeping the newest 30. When storage refuses the list, it is tried once more
 * without the timelines, which are most of its size; a second refusal is dropped silently.
 */
export function appendSessionRecord(record: SessionRecord): void {
  const list = loadSessionHistory();
  // Rebuilt so the stored key order is fixed whatever object the caller passed.
  const entry: SessionRecord = {
    date: record.date,
    score: record.score,
    durationSeconds: record.durationSeconds,
    bestStreak: record.bestStreak,
    threshold: record.threshold,
  };
  if (isZoneMinutes(record.zoneMinutes)) entry.zoneMinutes = record.zoneMinutes;
  list.push(entry);
  const kept = list.slice(-MAX_SESSION_RECORDS);
  if (store(kept)) return;
  store(kept.map(({ zoneMinutes: _dropped, ...rest }) => rest));
}

function store(list: readonly SessionRecord[]): boolean {
  try {
    storage()?.setItem(SESSION_HISTORY_KEY, JSON.stringify(list));
    return true;
  } catch {
    // Full or disabled storage: the history is a convenience, the session summary still shows.
    return false;
  }
}

/** After three sessions in a row scoring 70 or more, a limit 3 lower (never below 30); else undefined. */
export function suggestChallengeThreshold(records: readonly SessionRecord[], threshold: number): number | undefined {
  if (records.length < 3) return undefined;
  // A score that is not a number (hand-edited storage) does not earn a challenge.
  if (records.slice(-3).some((r) => !(Number(r.score) >= CHALLENGE_MIN_SCORE))) return undefined;
  const candidate = threshold - CHALLENGE_STEP;
  return candidate < CHALLENGE_FLOOR ? undefined : candidate;
}
