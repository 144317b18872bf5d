// The window's compact face in mini mode: session buttons, the level meter, zone badge and timer in one
// 44 px bar, and a sponsor row that slides in under it on its own schedule while the window grows.
import { useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState } from 'preact/hooks';
import { displayScale, now, sessionStore, shallowEqual, useSession, type SessionStore } from '../engine';
import { openSponsorLink, SponsorRotation } from '../flows/sponsors';
import { useText } from '../text';
import styles from '../styles/MiniBar.module.css';
import { invokeCommand } from '../host/invokeCommand';
import { drawWhileShown } from './drawWhileShown';

export interface MiniBarProps {
  onStart: () => void;
  onStop: () => void;
  onPause: () => void;
  onResume: () => void;
  /** What the microphone is doing when it is not metering (opening, silent, failed): a word and its line. */
  notice?: { badge: string; text: string; alert?: boolean } | null;
}

export const SPONSOR_INTERVAL_MS = 300_000;
export const SPONSOR_DISPLAY_MS = 15_000;
const SCHEDULE_TICK_MS = 1000;
export const BAR_HEIGHT = 44;
export const BAR_WITH_SPONSOR_HEIGHT = 84;

/** The mini bar's clock: minutes without padding (247 → "4:07", 3725 → "62:05"). */
export function formatMiniClock(totalSeconds: number): string {
  const seconds = Math.max(0, Math.floor(totalSeconds));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

function alertClass(tier: number): string | undefined {
  if (tier >= 3) return styles.alertTier3;
  if (tier === 2) return styles.alertTier2;
  if (tier === 1) return styles.alertTier1;
  return undefined;
}

/** Keeps the window in mini mode at the given height, in the corner the store names now. */
function setBarHeight(height: number): void {
  void invokeCommand('set_mini_mode', { active: true, position: sessionStore.getState().miniPosition, height });
}

function expand(): void {
  sessionStore.getState().toggleMiniMode();
  void invokeCommand('set_mini_mode', { active: false });
}

const Play = () => (
  <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
    <polygon points="2,0 10,5 2,10" fill="currentColor" />
  </svg>
);

const Stop = () => (
  <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
    <rect x="1" y="1" width="8" height="8" rx="1" fill="currentColor" />
  </svg>
);

const Pause = () => (
  <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
    <rect x="1" y="1" width="3" height="8" rx="0.5" fill="currentColor" />
    <rect x="6" y="1" width="3" height="8" rx="0.5" fill="currentColor" />
  </svg>
);

/** Whether the meter shows no fill, a fill up to the level, or the whole fill. */
type FillExtent = 'empty' | 'partial' | 'full';

function fillExtent(level: number): FillExtent {
  const shown = displayScale(level);
  return shown <= 0 ? 'empty' : shown >= 100 ? 'full' : 'partial';
}

/**
 * The fill is drawn once per colour across the whole meter, and a cover in the bar's colour, carrying a copy
 * of the fill's glowing end, slides over the part above the level. A new level only moves the cover, which
 * the compositor does without laying out or painting anything; the empty and the full meter are the fill
 * alone, as wide as the level.
 */
function MiniMeter() {
  const color = useSession((s) => s.zone.color);
  const extent = useSession((s) => fillExtent(s.level));
  const coverRef = useRef<HTMLDivElement>(null);
  // The meter's box outlives the cover, which comes and goes as the level leaves and reaches 0: reading it
  // again each time would lay out the page inside a display frame.
  const meterBox = useRef<DOMRect | null>(null);

  useLayoutEffect(() => {
    const cover = coverRef.current;
    const meter = cover?.parentElement?.parentElement;
    if (!cover || !meter) return undefined;
    // The cover's edge lands on the whole pixel where a fill as wide as the level would have ended.
    let box = (meterBox.current ??= meter.getBoundingClientRect());
    let shown = NaN;
    const write = (level: number) => {
      const x = Math.round(box.left + (box.width * displayScale(level)) / 100) - box.left;
      if (x === shown) return;
      shown = x;
      cover.style.transform = `translateX(${x}px)`;
    };
    // The meter's width follows the buttons and the badge beside it.
    const resized =
      typeof ResizeObserver === 'undefined'
        ? undefined
        : new ResizeObserver(() => {
            box = meterBox.current = meter.getBoundingClientRect();
            shown = NaN;
            write(sessionStore.getState().level);
          });
    resized?.observe(meter);
    const unsubscribe = drawWhileShown(
      (st, prev) => {
        if (st.level !== prev.level) write(st.level);
      },
      () => write(sessionStore.getState().level),
    );
    return () => {
      resized?.disconnect();
      unsubscribe();
    };
  }, [extent]);

  const glow = { background: color, boxShadow: `0 0 8px ${color}80` };
  return (
    <div class={styles.meterWrap}>
      <div
        class={extent === 'partial' ? `${styles.fill} ${styles.fillCovered}` : styles.fill}
        style={{ ...glow, width: extent === 'empty' ? '0%' : '100%' }}
      />
      {extent === 'partial' && (
        <div class={styles.track}>
          <div ref={coverRef} class={styles.cover}>
            <div class={styles.fillEnd} style={glow} />
          </div>
        </div>
      )}
    </div>
  );
}

const pickBarFields = (s: SessionStore) => ({
  zone: s.zone,
  effectiveTier: s.effectiveTier,
  sessionSeconds: s.sessionSeconds,
  isActive: s.isActive,
  isPaused: s.isPaused,
});

/** The sponsor row's schedule: first showing a second after the bar appears, then every 300 s for 15 s. */
function useSponsorRow() {
  const rotation = useMemo(() => new SponsorRotation(), []);
  const [visible, setVisible] = useState(false);
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const hideTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const cancelHide = () => {
    clearTimeout(hideTimer.current);
    hideTimer.current = undefined;
  };
  const hide = () => {
    cancelHide();
    setVisible(false);
    setBarHeight(BAR_HEIGHT);
  };

  useEffect(() => {
    let lastShowing = 0;
    // The remote feed may arrive while the row shows: the row follows the new current sponsor.
    const stopListening = rotation.subscribe(() => redraw(0));
    const showing = setInterval(() => {
      const t = now();
      if (t - lastShowing < SPONSOR_INTERVAL_MS) return;
      lastShowing = t;
      rotation.next(sessionStore.getState().zone.name);
      setVisible(true);
      redraw(0);
      setBarHeight(BAR_WITH_SPONSOR_HEIGHT);
      cancelHide();
      hideTimer.current = setTimeout(() => {
        hideTimer.current = undefined;
        setVisible(false);
        setBarHeight(BAR_HEIGHT);
      }, SPONSOR_DISPLAY_MS);
    }, SCHEDULE_TICK_MS);
    // Leaving mini mode is the last word to the host: nothing of the schedule may follow it.
    return () => {
      stopListening();
      clearInterval(showing);
      cancelHide();
    };
  }, []);

  return { sponsor: visible ? rotation.current : null, hide };
}

export function MiniBar({ onStart, onStop, onPause, onResume, notice }: MiniBarProps) {
  const view = useSession(pickBarFields, shallowEqual);
  const { t } = useText();
  const { sponsor, hide } = useSponsorRow();
  const { zone, effectiveTier, isActive, isPaused } = view;

  const barClass = [styles.bar, alertClass(effectiveTier)].filter(Boolean).join(' ');
  const barStyle = {
    borderColor: `${zone.color}40`,
    boxShadow: effectiveTier >= 2 ? `0 0 12px ${zone.color}60` : `0 0 4px ${zone.color}20`,
  };

  return (
    <div class={styles.wrapper}>
      {effectiveTier >= 2 && (
        <div
          class={`${styles.pulse} ${effectiveTier >= 3 ? styles.pulseTier3 : styles.pulseTier2}`}
          aria-hidden="true"
        />
      )}
      <div class={barClass} style={barStyle} title={t('app.expandTooltip')} onClick={expand}>
        <button
          type="button"
          class={isActive ? `${styles.toggleBtn} ${styles.toggleActive}` : styles.toggleBtn}
          title={isActive ? t('app.stop') : t('app.start')}
          aria-label={isActive ? t('app.stop') : t('app.start')}
          onClick={(e) => {
            e.stopPropagation();
            if (isActive) onStop();
            else onStart();
          }}
        >
          {isActive ? <Stop /> : <Play />}
        </button>
        {isActive && (
          <button
            type="button"
            class={isPaused ? `${styles.toggleBtn} ${styles.togglePaused}` : styles.toggleBtn}
            title={isPaused ? t('app.resume') : t('app.pause')}
            aria-label={isPaused ? t('app.resume') : t('app.pause')}
            onClick={(e) => {
              e.stopPropagation();
              if (isPaused) onResume();
              else onPause();
            }}
          >
            {isPaused ? <Play /> : <Pause />}
          </button>
        )}
        <MiniMeter />
        <div class={styles.info}>
          {notice ? (
            <span
              class={`${styles.zoneBadge} ${notice.alert ? styles.noticeAlert : styles.notice}`}
              title={notice.text}
              role="status"
            >
              {notice.badge}
            </span>
          ) : (
            <span class={styles.zoneBadge} style={{ color: zone.color }}>
              {isPaused ? t('app.paused') : t(`zones.${zone.name}`)}
            </span>
          )}
          {view.sessionSeconds > 0 && <span class={styles.timer}>{formatMiniClock(view.sessionSeconds)}</span>}
        </div>
      </div>
      {sponsor && (
        <div
          class={styles.sponsorRow}
          onClick={() => {
            void openSponsorLink(sponsor, 'mini');
            hide();
          }}
        >
          <span class={styles.sponsorText}>
            {sponsor.brand} — {sponsor.title}
          </span>
          <span class={styles.sponsorCta}>{t('sponsor.visit')}</span>
          <button
            type="button"
            class={styles.sponsorDismiss}
            title={t('sponsor.dismiss')}
            aria-label={t('sponsor.dismiss')}
            onClick={(e) => {
              e.stopPropagation();
              hide();
            }}
          >
            ×
          </button>
        </div>
      )}
    </div>
  );
}
