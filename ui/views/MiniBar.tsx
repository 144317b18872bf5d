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

/** What the host's bar draws, decided here: one record, sent whenever any of it changes. */
export interface MiniBarRecord {
  zone: string;
  tier: number;
  isActive: boolean;
  isPaused: boolean;
  sessionSeconds: number;
  /** The store's level, which the fill shows while no session runs (the host's own levels move it otherwise). */
  level: number;
  badge: string;
  badgeTooltip: string;
  failed: boolean;
  sponsor: { brand: string; title: string } | null;
  text: Record<'expand' | 'start' | 'stop' | 'pause' | 'resume' | 'visit' | 'dismiss', string>;
}

/** A click or key in the host's bar, as it reaches the page. */
export interface MiniBarMessage {
  action?: 'expand' | 'start' | 'stop' | 'pause' | 'resume' | 'openSponsor' | 'dismissSponsor';
  key?: string;
  repeat?: boolean;
}

// Only an idle bar shows the store's level: a running one moves with the host's levels, and a record per
// level would be the very cost the host's painting saves.
const idleLevel = (s: SessionStore) => (s.isActive ? 0 : s.level);

/**
 * Keeps the host's bar showing what the store, the sponsor row and the language say, and runs its clicks
 * and keys: the keys through the window's own key handling, as if pressed in the page.
 */
function useHostBar(record: MiniBarRecord, run: (message: MiniBarMessage) => void): void {
  const channel = useRef<unknown>(null);
  const latest = useRef(run);
  latest.current = run;
  const last = useRef('');
  const current = useRef(record);
  current.current = record;
  useEffect(() => {
    let open = true;
    void import('../host/bridge').then(({ Channel }) => {
      if (!open) return;
      channel.current = new Channel<MiniBarMessage>((message) => {
        if (open) latest.current(message);
      });
      last.current = '';
      sendRecord();
    });
    return () => {
      open = false;
      (channel.current as { close?: () => void } | null)?.close?.();
      channel.current = null;
    };
  }, []);
  const sendRecord = () => {
    const text = JSON.stringify(current.current);
    if (!channel.current || text === last.current) return;
    last.current = text;
    void invokeCommand('set_mini_bar', { state: current.current, channel: channel.current });
  };
  // A layout effect: a plain effect waits for a display frame, and the hidden page gets none (only a 100 ms
  // fallback timer), which would hold every zone change back.
  useLayoutEffect(sendRecord);
}

export function MiniBar({ onStart, onStop, onPause, onResume }: MiniBarProps) {
  const view = useSession(pickBarFields, shallowEqual);
  const level = useSession(idleLevel);
  const { t } = useText();
  const { sponsor, hide } = useSponsorRow();
  const { zone, effectiveTier, isActive, isPaused } = view;

  useHostBar(
    {
      zone: zone.name,
      tier: effectiveTier,
      isActive,
      isPaused,
      sessionSeconds: view.sessionSeconds,
      level,
      badge: isPaused ? t('app.paused') : t(`zones.${zone.name}`),
      badgeTooltip: '',
      failed: false,
      sponsor: sponsor ? { brand: sponsor.brand, title: sponsor.title } : null,
      text: {
        expand: t('app.expandTooltip'),
        start: t('app.start'),
        stop: t('app.stop'),
        pause: t('app.pause'),
        resume: t('app.resume'),
        visit: t('sponsor.visit'),
        dismiss: t('sponsor.dismiss'),
      },
    },
    (message) => {
      if (message.key !== undefined) {
        window.dispatchEvent(new KeyboardEvent('keydown', { key: message.key, repeat: message.repeat === true }));
        return;
      }
      switch (message.action) {
        case 'expand':
          return expand();
        case 'start':
          return onStart();
        case 'stop':
          return onStop();
        case 'pause':
          return onPause();
        case 'resume':
          return onResume();
        case 'openSponsor':
          if (sponsor) void openSponsorLink(sponsor, 'mini');
          return hide();
        case 'dismissSponsor':
          return hide();
      }
    },
  );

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
          <span class={styles.zoneBadge} style={{ color: zone.color }}>
            {isPaused ? t('app.paused') : t(`zones.${zone.name}`)}
          </span>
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
