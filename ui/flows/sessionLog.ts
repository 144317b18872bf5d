// The session history as the review views see it: the engine's log, written when a session stops and read
// again by the views that show it.
import { useEffect, useState } from 'preact/hooks';
import {
  appendSessionRecord,
  loadSessionHistory,
  now,
  sessionScore,
  sessionStore,
  type SessionRecord,
  type SessionStore,
} from '../engine';

const listeners = new Set<() => void>();

let lastSummaryKey = 0;

/** A new key for each stop that opens a summary; keys never repeat within the document's life. */
export function newSummaryKey(): number {
  return ++lastSummaryKey;
}

/**
 * Appends the session that just stopped, as the store holds it, when it counted any time. Written at the
 * stop itself: the summary that shows it may wait for the main view (a stop in the mini bar), and a reset or a
 * quit before then must not lose the session.
 */
export function logStoppedSession(): void {
  forgetRunningSession();
  const st = sessionStore.getState();
  if (st.sessionSeconds === 0) return;
  appendSessionRecord(recordNow(st));
  announceHistoryChanged();
}

function recordNow(st: SessionStore): SessionRecord {
  return {
    date: new Date(now()).toISOString(),
    score: sessionScore(st.zoneTime, st.sessionSeconds),
    durationSeconds: st.sessionSeconds,
    bestStreak: st.bestStreak,
    threshold: st.threshold,
    zoneMinutes: st.zoneMinutes,
  };
}

/**
 * The running session as it stood at its last second. The app can end without the page hearing of it (a
 * logout that ends the page's process first, a crash): the next start keeps what was kept here.
 */
export const RUNNING_SESSION_KEY = 'murmelo_running_session';

/** Keeps the running session as a record, or forgets it when none runs. */
export function keepRunningSession(): void {
  const st = sessionStore.getState();
  if (!st.isActive || st.sessionSeconds === 0) return forgetRunningSession();
  try {
    localStorage.setItem(RUNNING_SESSION_KEY, JSON.stringify(recordNow(st)));
  } catch {
    // Full or disabled storage: only a session cut short would be lost.
  }
}

function forgetRunningSession(): void {
  try {
    localStorage.removeItem(RUNNING_SESSION_KEY);
  } catch {
    /* disabled storage */
  }
}

/** Appends a session that the last run of the app left running, once; answers whether there was one. */
export function recoverRunningSession(): boolean {
  let record: unknown;
  try {
    record = JSON.parse(localStorage.getItem(RUNNING_SESSION_KEY) ?? 'null');
  } catch {
    record = null;
  }
  forgetRunningSession();
  if (typeof record !== 'object' || record === null) return false;
  const r = record as Partial<SessionRecord>;
  if (typeof r.date !== 'string' || !(Number(r.durationSeconds) > 0)) return false;
  appendSessionRecord(r as SessionRecord);
  announceHistoryChanged();
  return true;
}

/** Tells every open history view to read the log again, after a session was appended to it. */
export function announceHistoryChanged(): void {
  listeners.forEach((listener) => listener());
}

/** The stored sessions, oldest first, kept current while the view is shown. */
export function useSessionHistory(): SessionRecord[] {
  const [records, setRecords] = useState(loadSessionHistory);
  useEffect(() => {
    const reload = () => setRecords(loadSessionHistory());
    listeners.add(reload);
    // A session may have been appended between this view's first read and its listening.
    reload();
    return () => {
      listeners.delete(reload);
    };
  }, []);
  return records;
}
