// The summary's rules, free of any view: the grade and advice for a session, its zone shares, the sponsor
// context, how a change against the session before reads, and the text copied to the clipboard.
import { roundHalfUp, type SessionStore, type ZoneTime } from '../engine';
import { type TextKey } from '../text';
import { formatClock } from '../text/clockText';
import { SCORE_COLORS } from './scoreColor';

/** The share of good time a session aims for, in per cent. */
export const TARGET_PERCENT = 80;

/** The store fields a summary is made of. */
export type SummaryFields = Pick<
  SessionStore,
  'peakLevel' | 'tooLoudCount' | 'sessionSeconds' | 'zoneTime' | 'bestStreak' | 'threshold'
>;

export function gradeKey(score: number): TextKey {
  if (score >= 90) return 'summary.excellent';
  if (score >= 75) return 'summary.great';
  if (score >= 60) return 'summary.good';
  if (score >= 40) return 'summary.needsWork';
  return 'summary.keepPracticing';
}

/** Per cent of the session, unrounded; 0 for an empty session. Multiplied first so whole shares stay exact. */
export function percentOf(seconds: number, total: number): number {
  return total === 0 ? 0 : (100 * seconds) / total;
}

/** Seconds in the two zones the target counts as good. */
const goodSeconds = (zoneTime: Readonly<ZoneTime>): number => (zoneTime.GOOD ?? 0) + (zoneTime.QUIET ?? 0);

export function goodPercent(zoneTime: Readonly<ZoneTime>, sessionSeconds: number): number {
  return roundHalfUp(percentOf(goodSeconds(zoneTime), sessionSeconds));
}

/** The one piece of advice for a session, or null for a session that counted nothing. */
export function adviceKey(f: SummaryFields): TextKey | null {
  const total = f.sessionSeconds;
  if (total === 0) return null;
  const tooLoud = percentOf(f.zoneTime.TOO_LOUD ?? 0, total);
  const silent = percentOf(f.zoneTime.SILENT ?? 0, total);
  const good = percentOf(goodSeconds(f.zoneTime), total);
  if (tooLoud > 30) return 'summary.tipTooLoudHigh';
  if (f.tooLoudCount > 10 && tooLoud < 15) return 'summary.tipFrequentSpikes';
  if (silent > 60) return 'summary.tipMostlySilent';
  if (f.bestStreak < 30 && good > 40) return 'summary.tipShortStreaks';
  if (good >= TARGET_PERCENT) return 'summary.tipGreatSession';
  return 'summary.tipDefault';
}

/** Which zone the summary's sponsor is picked for: too loud when that zone took more than a fifth. */
export function sponsorContext(zoneTime: Readonly<ZoneTime>, sessionSeconds: number): 'TOO_LOUD' | 'GOOD' {
  return sessionSeconds > 0 && (zoneTime.TOO_LOUD ?? 0) * 5 > sessionSeconds ? 'TOO_LOUD' : 'GOOD';
}

/** How a change against the previous session reads: "+5" green, "-42" red, "=" muted. */
export function difference(d: number): { text: string; color: string } {
  if (d > 0) return { text: `+${d}`, color: SCORE_COLORS.high };
  if (d < 0) return { text: String(d), color: SCORE_COLORS.low };
  return { text: '=', color: 'var(--text-muted)' };
}

/** The four clipboard lines; only the grade follows the UI language. */
export function summaryClipboardText(v: {
  score: number;
  grade: string;
  sessionSeconds: number;
  bestStreak: number;
  goodPct: number;
  tooLoudCount: number;
  threshold: number;
}): string {
  return [
    `Murmelo Session — Score: ${v.score} (${v.grade})`,
    `Duration: ${formatClock(v.sessionSeconds)} | Best Streak: ${formatClock(v.bestStreak)}`,
    `Good Zone: ${v.goodPct}% | Too Loud: ${v.tooLoudCount} times`,
    `Threshold: ${v.threshold}`,
  ].join('\n');
}
