// The window's compact face in mini mode, as the page decides it: session buttons, zone badge and timer in
// one 44 px bar, and a sponsor row that comes in under it on its own schedule while the window grows. The
// host paints the bar (its meter moves with the host's own levels); the page sends it one record of what
// to show and runs what is clicked or pressed in it.
import { useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState } from 'preact/hooks';
import { now, sessionStore, shallowEqual, useSession, type SessionStore } from '../engine';
import { openSponsorLink, SponsorRotation } from './sponsors';
import { useText } from '../text';
import { invokeCommand } from '../host/invokeCommand';
import { loadBridge } from '../host/loadBridge';
import { setMiniMode } from '../host/miniMode';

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

/** Keeps the window in mini mode at the given height, in the corner the store names now. */
function setBarHeight(height: number): void {
  setMiniMode({ active: true, position: sessionStore.getState().miniPosition, height });
}

function expand(): void {
  sessionStore.getState().toggleMiniMode();
  setMiniMode({ active: false });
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
  /** The badge's colour: the zone's, the secondary text's for the microphone's state, the alert's for a fault. */
  badgeTone: 'zone' | 'notice' | 'alert';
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
    void loadBridge().then(({ Channel }) => {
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

export function MiniBar({ onStart, onStop, onPause, onResume, notice }: MiniBarProps) {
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
      // The microphone's state, when it is not metering, takes the badge's place (its line is the tooltip).
      badge: notice ? notice.badge : isPaused ? t('app.paused') : t(`zones.${zone.name}`),
      badgeTooltip: notice?.text ?? '',
      badgeTone: notice ? (notice.alert ? 'alert' : 'notice') : 'zone',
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

  // The page draws nothing of the bar: the host does, from the record above.
  return null;
}
