// The session history as the review views see it: the engine's log, read again when a summary adds to it.
import { useEffect, useState } from 'preact/hooks';
import { loadSessionHistory, type SessionRecord } from '../engine';

const listeners = new Set<() => void>();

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
