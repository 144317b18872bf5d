// The two CSV files the export writes: stored sessions and sponsor click counts.
import type { SessionRecord } from '../engine';
import { formatClock } from '../text/clockText';

export const SESSIONS_HEADER = 'Date,Score,Duration,Best Streak,Threshold';
export const SPONSOR_CLICKS_HEADER = 'Sponsor ID,Clicks';

const NEEDS_QUOTES = /[",\r\n]/;
// Spreadsheet programs run a cell that starts with one of these as a formula.
const FORMULA_START = /^[=+\-@\t\r]/;

/**
 * One field as written. Sponsor ids come from a remote feed and the stored fields are whatever local storage
 * holds (an array or object too), so a comma, quote or line break inside a field is quoted the RFC 4180 way
 * instead of splitting the line, and a text that a spreadsheet would run as a formula is quoted behind a
 * leading apostrophe, whatever the field's type; every other field stays bare. Finite numbers are written as
 * they are: a negative one is data, not a formula.
 */
export function csvField(value: unknown): string {
  const text = String(value);
  const number = typeof value === 'number' && Number.isFinite(value);
  if (!number && FORMULA_START.test(text)) return `"'${text.replace(/"/g, '""')}"`;
  return NEEDS_QUOTES.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

function csvText(header: string, rows: readonly (readonly unknown[])[]): string {
  // Line feeds between lines, none after the last.
  return [header, ...rows.map((row) => row.map(csvField).join(','))].join('\n');
}

/** The sessions file, oldest first as stored. */
export function sessionsCsv(records: readonly SessionRecord[]): string {
  return csvText(
    SESSIONS_HEADER,
    records.map((r) => [r.date, r.score, formatClock(r.durationSeconds), formatClock(r.bestStreak), r.threshold]),
  );
}

/** The clicks file, most clicked first; equal counts keep the map's order (the sort is stable). */
export function sponsorClicksCsv(clicks: Readonly<Record<string, number>>): string {
  const rows = Object.entries(clicks).sort((a, b) => b[1] - a[1]);
  return csvText(SPONSOR_CLICKS_HEADER, rows);
}

/** The file-name date: the UTC calendar day of `ms`, as YYYY-MM-DD. */
export function utcDateStamp(ms: number): string {
  return new Date(ms).toISOString().slice(0, 10);
}
