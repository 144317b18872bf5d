// The idle main view's review of past sessions: score sparkline, trend verdict and an expandable table whose
// rows open the session's timeline.
import { Fragment } from 'preact';
import { useState } from 'preact/hooks';
import { roundHalfUp, type SessionRecord } from '../engine';
import s from '../styles/SessionHistoryPanel.module.css';
import { useText, type TextKey } from '../text';
import { formatClock } from '../text/clockText';
import { SCORE_COLORS, scoreColor } from './scoreColor';
import { SessionTimeline } from './SessionTimeline';
import { useSessionHistory } from './sessionLog';

export const SPARK_WIDTH = 200;
export const SPARK_HEIGHT = 40;

export interface SparkPoint {
  x: number;
  y: number;
}

/** Scores oldest first on a 200 × 40 drawing, the scale always spanning at least 0–100. */
export function sparklinePoints(scores: readonly number[]): SparkPoint[] {
  const hi = Math.max(100, ...scores);
  const lo = Math.min(0, ...scores);
  const range = hi - lo || 1;
  const last = Math.max(1, scores.length - 1);
  return scores.map((score, i) => ({
    x: (i / last) * SPARK_WIDTH,
    y: SPARK_HEIGHT - ((score - lo) / range) * 36 - 2,
  }));
}

export type TrendDirection = 'up' | 'down' | 'stable';

/** The last three scores against the up to three before them, with a margin of 3 either way. */
export function scoreTrend(scores: readonly number[]): { direction: TrendDirection; average: number } {
  const mean = (xs: readonly number[]) => xs.reduce((a, b) => a + b, 0) / xs.length;
  const recent = scores.slice(-3);
  const earlier = scores.slice(Math.max(0, scores.length - 6), Math.max(0, scores.length - 3));
  const recentAvg = mean(recent);
  const earlierAvg = earlier.length > 0 ? mean(earlier) : recentAvg;
  const direction = recentAvg > earlierAvg + 3 ? 'up' : recentAvg < earlierAvg - 3 ? 'down' : 'stable';
  return { direction, average: roundHalfUp(recentAvg) };
}

const TREND: Record<TrendDirection, { arrow: string; key: TextKey; color: string }> = {
  up: { arrow: '↑', key: 'history.improving', color: SCORE_COLORS.high },
  down: { arrow: '↓', key: 'history.declining', color: SCORE_COLORS.low },
  stable: { arrow: '→', key: 'history.stable', color: 'var(--text-muted)' },
};

/** Month, day, hour and minute in local time and the language's own conventions. */
export function formatSessionDate(date: string, language: string): string {
  const when = new Date(date);
  // A stored date the platform cannot read is shown as stored rather than breaking the panel.
  if (Number.isNaN(when.getTime())) return date;
  const options: Intl.DateTimeFormatOptions = { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' };
  // Korean's "12월 31일 오후 03:05" is wider than the column; the 24-hour clock, which Korean writes too, fits.
  if (language.split('-')[0]?.toLowerCase() === 'ko') options.hourCycle = 'h23';
  try {
    return new Intl.DateTimeFormat(language, options).format(when);
  } catch {
    return new Intl.DateTimeFormat('en', options).format(when);
  }
}

function Sparkline({ scores }: { scores: readonly number[] }) {
  const points = sparklinePoints(scores);
  const color = scoreColor(scores[scores.length - 1]);
  const line = points.map((p) => `${p.x},${p.y}`).join(' ');
  const end = points[points.length - 1];
  return (
    <svg
      class={s.sparkline}
      viewBox={`0 0 ${SPARK_WIDTH} ${SPARK_HEIGHT}`}
      preserveAspectRatio="none"
      aria-hidden="true"
    >
      <defs>
        <linearGradient id="sparkFill" x1="0" y1="0" x2="0" y2="1">
          <stop offset="0%" stop-color={color} stop-opacity="0.25" />
          <stop offset="100%" stop-color={color} stop-opacity="0" />
        </linearGradient>
      </defs>
      <polygon points={`${line} ${SPARK_WIDTH},${SPARK_HEIGHT} 0,${SPARK_HEIGHT}`} fill="url(#sparkFill)" />
      <polyline
        points={line}
        fill="none"
        stroke={color}
        stroke-width="2"
        stroke-linejoin="round"
        stroke-linecap="round"
      />
      <circle cx={SPARK_WIDTH} cy={end.y} r="3" fill={color} />
    </svg>
  );
}

function HistoryCells({ record: r, language }: { record: SessionRecord; language: string }) {
  return (
    <>
      <span class={s.detailColDate}>{formatSessionDate(r.date, language)}</span>
      <span class={s.detailCol} style={{ color: scoreColor(r.score), fontWeight: 700 }}>
        {r.score}
      </span>
      <span class={s.detailCol}>{formatClock(r.durationSeconds)}</span>
      <span class={s.detailCol}>{formatClock(r.bestStreak)}</span>
      <span class={s.detailCol}>{r.threshold}</span>
    </>
  );
}

export function SessionHistoryPanel() {
  const records = useSessionHistory();
  const [open, setOpen] = useState(false);
  // The table row whose timeline is shown, by date and place; one at a time.
  const [openRow, setOpenRow] = useState<string>();
  const { t, language } = useText();
  if (records.length < 2) return null;

  const scores = records.map((r) => r.score);
  const trend = scoreTrend(scores);
  return (
    <section class={s.container}>
      <div class={s.header}>
        <span class={s.title}>{t('history.title')}</span>
        <span class={s.count}>{t('history.sessions', { count: records.length })}</span>
      </div>
      <Sparkline scores={scores} />
      <div class={s.trend}>
        <span class={s.trendArrow} style={{ color: TREND[trend.direction].color }}>
          {TREND[trend.direction].arrow}
        </span>
        <span class={s.trendText}>{t(TREND[trend.direction].key)}</span>
        <span class={s.avgScore}>{t('history.avg', { value: trend.average })}</span>
      </div>
      <button type="button" class={s.toggleBtn} aria-expanded={open} onClick={() => setOpen(!open)}>
        {open ? t('history.hide') : t('history.showAll')}
      </button>
      {open && (
        <div class={s.detailList}>
          <div class={s.detailHeader}>
            <span class={s.detailColDate} />
            <span class={s.detailCol}>{t('history.score')}</span>
            <span class={s.detailCol}>{t('history.duration')}</span>
            <span class={s.detailCol}>{t('history.bestStreak')}</span>
            <span class={s.detailCol}>{t('history.threshold')}</span>
          </div>
          {records
            .slice()
            .reverse()
            .map((r, i) => {
              const key = `${r.date}-${i}`;
              const timelineId = `history-timeline-${i}`;
              const cells = <HistoryCells record={r} language={language} />;
              // Records from before the timeline existed stay plain rows.
              if (!r.zoneMinutes)
                return (
                  <div class={s.detailRow} key={key}>
                    {cells}
                  </div>
                );
              const shown = openRow === key;
              const toggle = () => setOpenRow(shown ? undefined : key);
              return (
                <Fragment key={key}>
                  <div
                    class={`${s.detailRow} ${s.detailRowOpenable}`}
                    role="button"
                    tabIndex={0}
                    aria-expanded={shown}
                    aria-controls={shown ? timelineId : undefined}
                    title={t('timeline.open')}
                    onClick={toggle}
                    onKeyDown={(event) => {
                      if (event.key !== 'Enter' && event.key !== ' ') return;
                      event.preventDefault();
                      toggle();
                    }}
                  >
                    {cells}
                  </div>
                  {shown && (
                    <div class={s.detailTimeline}>
                      <SessionTimeline id={timelineId} minutes={r.zoneMinutes} durationSeconds={r.durationSeconds} />
                    </div>
                  )}
                </Fragment>
              );
            })}
        </div>
      )}
    </section>
  );
}
