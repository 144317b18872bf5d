// The session history as the review views see it: the engine's log, plus a signal when a summary adds to it.
import { useEffect, useState } from 'preact/hooks';
import { appendSessionRecord, loadSessionHistory, type SessionRecord } from '../engine';

const listeners = new Set<() => void>();

/** Appends a finished session and tells every open history view to read the log again. */
export function appendAndAnnounce(record: SessionRecord): void {
  appendSessionRecord(record);
  announceHistoryChanged();
}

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
