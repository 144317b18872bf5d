// The review shown after a session stops: score and grade, comparison with the session before, zone shares,
// advice, the limit and a challenge, and copyable results. The stop logged the session; this shows it.
import { useEffect, useMemo, useReducer, useRef, useState } from 'preact/hooks';
import {
  currentZoneTable,
  loadSessionHistory,
  roundHalfUp,
  sessionScore,
  sessionStore,
  shallowEqual,
  suggestChallengeThreshold,
  useSession,
  type SessionStore,
} from '../engine';
import s from '../styles/SessionSummary.module.css';
import { useText } from '../text';
import { formatClock } from '../text/clockText';
import { scoreColor } from './scoreColor';
import { SessionTimeline } from './SessionTimeline';
import { SponsorCard } from './SponsorCard';
import { SponsorRotation } from './sponsors';
import {
  adviceKey,
  difference,
  goodPercent,
  gradeKey,
  percentOf,
  sponsorContext,
  summaryClipboardText,
  TARGET_PERCENT,
  type SummaryFields,
} from './summaryRules';
import { ZONE_PALETTE } from '../styles/palette';

export const SLIDER_MIN = 30;
export const SLIDER_MAX = 100;
export const COPIED_MS = 2000;

export interface SessionSummaryProps {
  onClose: () => void;
  /** Saves the settings with the limit moved here; called on every move, so it waits for the hand to rest. */
  onLimitChange: (value: number) => void;
}

const pickFields = (st: SessionStore): SummaryFields => ({
  peakLevel: st.peakLevel,
  tooLoudCount: st.tooLoudCount,
  sessionSeconds: st.sessionSeconds,
  zoneTime: st.zoneTime,
  bestStreak: st.bestStreak,
  threshold: st.threshold,
});

function Figure(props: { value: string | number; label: string; delta?: { text: string; color: string } }) {
  return (
    <div class={s.stat}>
      <span class={s.value}>{props.value}</span>
      <span class={s.label}>{props.label}</span>
      {props.delta && (
        <span class={s.delta} style={{ color: props.delta.color }}>
          {props.delta.text}s
        </span>
      )}
    </div>
  );
}

export function SessionSummary({ onClose, onLimitChange }: SessionSummaryProps) {
  const { t, richText } = useText();
  const f = useSession(pickFields, shallowEqual);
  const zoneMinutes = useSession((st) => st.zoneMinutes);
  // Ends with this session's record, which the stop wrote: the one before it is the previous session.
  const [history] = useState(loadSessionHistory);
  const [sliderValue, setSliderValue] = useState(() => sessionStore.getState().threshold);
  const [copied, setCopied] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout>>();
  const alive = useRef(true);
  const rotation = useMemo(() => new SponsorRotation(), []);
  const [, redraw] = useReducer((n: number) => n + 1, 0);

  useEffect(() => rotation.subscribe(() => redraw(0)), []);

  useEffect(() => {
    return () => {
      alive.current = false;
      clearTimeout(copiedTimer.current);
    };
  }, []);

  const score = sessionScore(f.zoneTime, f.sessionSeconds);
  const color = scoreColor(score);
  const grade = t(gradeKey(score));
  const goodPct = goodPercent(f.zoneTime, f.sessionSeconds);
  const previous = history.length >= 2 ? history[history.length - 2] : undefined;
  const advice = adviceKey(f);
  const challenge = suggestChallengeThreshold(history, f.threshold);
  const zoneShare = (seconds: number | undefined) => roundHalfUp(percentOf(seconds ?? 0, f.sessionSeconds));

  const moveLimit = (event: Event) => {
    const raw = Number((event.currentTarget as HTMLInputElement).value);
    const value = Math.min(SLIDER_MAX, Math.max(SLIDER_MIN, raw));
    setSliderValue(value);
    sessionStore.getState().setThreshold(value);
    onLimitChange(value);
  };

  const acceptChallenge = (limit: number) => {
    // Not saved here: the next complete save of any control carries it.
    sessionStore.getState().setThreshold(limit);
    setSliderValue(limit);
  };

  const newSession = () => {
    sessionStore.getState().resetSession();
    onClose();
  };

  const copy = () => {
    const text = summaryClipboardText({ ...f, score, grade, goodPct });
    let writing: Promise<void>;
    try {
      writing = navigator.clipboard.writeText(text);
    } catch {
      return;
    }
    writing.then(
      () => {
        if (!alive.current) return;
        setCopied(true);
        clearTimeout(copiedTimer.current);
        copiedTimer.current = setTimeout(() => setCopied(false), COPIED_MS);
      },
      () => undefined,
    );
  };

  const scoreDelta = previous && difference(score - previous.score);
  return (
    <div class={s.overlay}>
      <div class={s.card} role="dialog" aria-modal="true" aria-labelledby="summary-title">
        <h2 class={s.title} id="summary-title">
          {t('summary.title')}
        </h2>

        <div class={s.scoreCircle}>
          <span class={s.scoreValue} style={{ color }}>
            {score}
          </span>
          <span class={s.scoreLabel} style={{ color }}>
            {grade}
          </span>
          {scoreDelta && (
            <span class={s.scoreDelta} style={{ color: scoreDelta.color }}>
              {`${scoreDelta.text} ${t('summary.vsLast')}`}
            </span>
          )}
        </div>

        <div class={s.stats}>
          <Figure
            value={formatClock(f.sessionSeconds)}
            label={t('stats.duration')}
            delta={previous && difference(f.sessionSeconds - previous.durationSeconds)}
          />
          <Figure value={roundHalfUp(f.peakLevel)} label={t('stats.peak')} />
          <Figure value={f.tooLoudCount} label={t('stats.tooLoud')} />
          <Figure
            value={formatClock(f.bestStreak)}
            label={t('stats.bestStreak')}
            delta={previous && difference(f.bestStreak - previous.bestStreak)}
          />
        </div>

        <div class={s.zones}>
          {currentZoneTable().map((zone) => {
            const pct = zoneShare(f.zoneTime[zone.name]);
            return (
              <div class={s.zoneRow} key={zone.name}>
                <span class={s.zoneName} style={{ color: ZONE_PALETTE[zone.name].color }}>
                  {t(`zones.${zone.name}`)}
                </span>
                <div class={s.zoneBar}>
                  <div class={s.zoneFill} style={{ width: `${pct}%`, background: ZONE_PALETTE[zone.name].color }} />
                </div>
                <span class={s.zonePct}>{pct}%</span>
              </div>
            );
          })}
        </div>

        {zoneMinutes.length > 0 && (
          <section class={s.timeline} aria-labelledby="summary-timeline">
            <h3 class={s.sectionTitle} id="summary-timeline">
              {t('timeline.title')}
            </h3>
            <SessionTimeline minutes={zoneMinutes} durationSeconds={f.sessionSeconds} />
          </section>
        )}

        {advice && <p class={s.tip}>{t(advice)}</p>}

        <p class={s.target}>
          {richText(goodPct >= TARGET_PERCENT ? 'summary.targetHit' : 'summary.targetMiss', { percent: goodPct })}
        </p>

        <div class={s.thresholdAdjust}>
          <label class={s.thresholdLabel} for="summary-limit">
            {t('summary.adjustThreshold', { value: sliderValue })}
          </label>
          {/* A limit below 30 from the main slider shows in the label while the handle rests at 30. */}
          <input
            id="summary-limit"
            class={s.thresholdSlider}
            type="range"
            min={SLIDER_MIN}
            max={SLIDER_MAX}
            step={1}
            value={Math.min(SLIDER_MAX, Math.max(SLIDER_MIN, sliderValue))}
            onInput={moveLimit}
          />
        </div>

        {challenge !== undefined && (
          <div class={s.goalSuggestion}>
            <p class={s.goalText}>{richText('summary.goalText', { threshold: challenge })}</p>
            <button type="button" class={s.goalAccept} onClick={() => acceptChallenge(challenge)}>
              {t('summary.acceptChallenge')}
            </button>
          </div>
        )}

        <SponsorCard sponsor={rotation.getContextual(sponsorContext(f.zoneTime, f.sessionSeconds))} variant="inline" />

        <div class={s.actions}>
          <button type="button" class={s.button} onClick={newSession}>
            {t('summary.newSession')}
          </button>
          <button type="button" class={s.secondaryBtn} onClick={onClose}>
            {t('summary.done')}
          </button>
          <button type="button" class={s.copyBtn} onClick={copy}>
            {copied ? t('summary.copied') : t('summary.copyResults')}
          </button>
        </div>
      </div>
    </div>
  );
}
