// The log of finished sessions in local storage: the last 30, oldest first, as one compact JSON text.

/** One finished session; keys in the order they are written. */
export interface SessionRecord {
  /** ISO 8601 UTC with milliseconds, e.g. "2026-03-01T18:04:05.120Z". */
  date: string;
  score: number;
  durationSeconds: number;
  bestStreak: number;
  threshold: number;
}

export const SESSION_HISTORY_KEY = 'murmelo_session_history';
export const MAX_SESSION_RECORDS = 30;
export const CHALLENGE_MIN_SCORE = 70;
export const CHALLENGE_STEP = 3;
export const CHALLENGE_FLOOR = 30;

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
    return parsed.filter((r): r is SessionRecord => typeof r === 'object' && r !== null && !Array.isArray(r));
  } catch {
    return [];
  }
}

/** Adds a session at the end, keeping the newest 30; a refused write is dropped silently. */
export function appendSessionRecord(record: SessionRecord): void {
  const list = loadSessionHistory();
  // Rebuilt so the stored key order is fixed whatever object the caller passed.
  list.push({
    date: record.date,
    score: record.score,
    durationSeconds: record.durationSeconds,
    bestStreak: record.bestStreak,
    threshold: record.threshold,
  });
  const kept = list.slice(-MAX_SESSION_RECORDS);
  try {
    storage()?.setItem(SESSION_HISTORY_KEY, JSON.stringify(kept));
  } catch {
    // Full or disabled storage: the history is a convenience, the session summary still shows.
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
