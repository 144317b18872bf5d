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
  const st = sessionStore.getState();
  if (st.sessionSeconds === 0) return;
  appendSessionRecord({
    date: new Date(now()).toISOString(),
    score: sessionScore(st.zoneTime, st.sessionSeconds),
    durationSeconds: st.sessionSeconds,
    bestStreak: st.bestStreak,
    threshold: st.threshold,
    zoneMinutes: st.zoneMinutes,
  });
  announceHistoryChanged();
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
