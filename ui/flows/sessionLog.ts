// The session history as the review views see it: the engine's log, read again when a summary adds to it.
import { useEffect, useState } from 'preact/hooks';
import { loadSessionHistory, type SessionRecord } from '../engine';

const listeners = new Set<() => void>();

let lastSummaryKey = 0;
let loggedKey: number | undefined;

/** A new key for each stop that opens a summary; keys never repeat within the document's life. */
export function newSummaryKey(): number {
  return ++lastSummaryKey;
}

/**
 * Runs `append` unless the session of `key` was logged already: a summary taken down by mini mode and shown
 * again is the same session. Without a key every call appends.
 */
export function logOncePerSession(key: number | undefined, append: () => void): void {
  if (key !== undefined && key === loggedKey) return;
  loggedKey = key;
  append();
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
    // The summary that comes up beside this view may have appended after this view's first read.
    reload();
    return () => {
      listeners.delete(reload);
    };
  }, []);
  return records;
}
