// The root view: picks the window's face and lays out the main view, its overlays and controls; the session
// operations, the window's keys and the start-up work are the shell hooks'.
import { useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState } from 'preact/hooks';
import {
  autoStartedWith,
  onAutoSessionChanged,
  sessionStore,
  shallowEqual,
  useSession,
  type SessionStore,
} from '../engine';
import { BreathingExercise } from '../flows/BreathingExercise';
import { CalibrationWizard } from '../flows/CalibrationWizard';
import { ExportButton } from '../flows/ExportButton';
import { MicroRestBanner } from '../flows/MicroRestBanner';
import { PrivacyDialog } from '../flows/PrivacyDialog';
import { SessionHistoryPanel } from '../flows/SessionHistoryPanel';
import { SessionSummary } from '../flows/SessionSummary';
import { SettingsDialog } from '../flows/SettingsDialog';
import { SponsorCard } from '../flows/SponsorCard';
import { SponsorRotation } from '../flows/sponsors';
import { ZONE_PALETTE } from '../styles/palette';
import { useText } from '../text';
import { formatClock } from '../text/clockText';
import { HistoryWaveform } from '../views/HistoryWaveform';
import { LevelBar } from '../views/LevelBar';
import { LevelGauge } from '../views/LevelGauge';
import { LimitSlider } from '../views/LimitSlider';
import { MicSelector } from '../views/MicSelector';
import { MiniBar } from '../flows/MiniBar';
import { SessionStatsPanel } from '../views/SessionStatsPanel';
import { RolledBackNotice, UpdateNotice } from '../views/UpdateNotice';
import { saveMicrophoneChoice, saveSettings, scheduleSave } from './settings';
import { shownOverlay } from './shellKeys';
import { useAutoSession } from './useAutoSession';
import { useSessionControls, type CaptureSessionControl } from './useSessionControls';
import { useShellKeys } from './useShellKeys';
import { useShownOnce } from './useShownOnce';
import { useStartup } from './useStartup';

export interface AppShellProps {
  session?: CaptureSessionControl;
}

const store = (): SessionStore => sessionStore.getState();

/** The store fields the shell itself draws. */
const pickShellFields = (s: SessionStore) => ({
  isActive: s.isActive,
  isPaused: s.isPaused,
  isMiniMode: s.isMiniMode,
  isCalibrated: s.isCalibrated,
  // Whether the clock has started, not its seconds: the shell itself need not redraw every second.
  counted: s.sessionSeconds > 0,
  selectedMic: s.selectedMic,
  effectiveTier: s.effectiveTier,
  isCoolingDown: s.isCoolingDown,
  showMicroRest: s.showMicroRest,
});

// The same elements on every render: the shell redraws on a new alert tier or pause, and Preact passes
// over an unchanged element instead of redrawing these views, which follow the store on their own.
const GAUGE = <LevelGauge />;
const STATS = <SessionStatsPanel />;
const BAR = <LevelBar />;
const WAVEFORM = <HistoryWaveform />;
const SLIDER = <LimitSlider onLimitChange={scheduleSave} />;

/** The session clock in the header: the one part of the main view that changes every second. */
function SessionClock({ paused }: { paused: boolean }) {
  const seconds = useSession((st) => st.sessionSeconds);
  return <span class={paused ? 'timer timer-paused' : 'timer'}>{formatClock(seconds)}</span>;
}

/** The app whose use of the microphone started the running session, if one did. */
function useStartedWith(): string | null {
  const [name, setName] = useState(autoStartedWith);
  useEffect(() => onAutoSessionChanged(() => setName(autoStartedWith())), []);
  return name;
}

function alertClass(tier: number): string {
  if (tier >= 3) return 'alert-tier-3';
  if (tier === 2) return 'alert-tier-2';
  if (tier === 1) return 'alert-tier-1';
  return '';
}

export function AppShell({ session }: AppShellProps) {
  const ops = useSessionControls(session);
  const rotation = useMemo(() => new SponsorRotation(), []);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [privacyOpen, setPrivacyOpen] = useState(false);
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const view = useSession(pickShellFields, shallowEqual);
  const shown = useShownOnce();
  const text = useText();
  const appRef = useRef<HTMLDivElement>(null);
  const errorRef = useRef<HTMLParagraphElement>(null);
  const { warmingUp, summaryOpen, errorText, opening, stalled } = ops;

  // The zone's background follows the level many times a minute; written straight to the window's root,
  // it does not redraw the whole main view each time.
  useLayoutEffect(() => {
    let shown: string | null = null;
    const paint = (st: SessionStore) => {
      const root = appRef.current;
      const bg = st.isActive ? ZONE_PALETTE[st.zone.name].bg : '';
      if (!root || bg === shown) return;
      root.style.backgroundColor = bg;
      shown = bg;
    };
    paint(store());
    return sessionStore.subscribe(paint);
  });

  const overlay = shownOverlay({ ...view, settingsOpen, privacyOpen, summaryOpen });
  useShellKeys(
    { warmingUp, isActive: view.isActive, isPaused: view.isPaused, counted: view.counted, overlay },
    {
      startCapture: ops.startCapture,
      stopSession: ops.stopSession,
      beginWarmUp: ops.beginWarmUp,
      pause: ops.pause,
      resume: ops.resume,
      switchMiniMode: ops.switchMiniMode,
      reset: ops.resetSession,
    },
    {
      settings: () => setSettingsOpen(false),
      privacy: () => setPrivacyOpen(false),
      summary: ops.closeSummary,
    },
  );
  const notices = useStartup(ops, view.isCalibrated);
  useAutoSession(ops, view.isCalibrated);
  const startedWith = useStartedWith();
  useEffect(() => rotation.subscribe(() => redraw(0)), []);

  // The line sits under the footer, below the fold of the window's usual height: bring it into sight, and
  // again when the summary that a lost microphone opens is closed (the idle view has grown meanwhile).
  useEffect(() => {
    errorRef.current?.scrollIntoView?.({ block: 'nearest' });
  }, [errorText, summaryOpen]);

  // Started in the tray, the wizard waits for the window's first showing to greet.
  if (!view.isCalibrated) return shown ? <CalibrationWizard onComplete={() => undefined} /> : null;
  const { t } = text;
  const active = view.isActive;
  // What the microphone is doing when it is not simply metering: opening, sending nothing, or failed.
  const micStatus =
    opening && !active
      ? { badge: t('app.badgeOpening'), text: t('app.micOpening') }
      : stalled && active && !view.isPaused
        ? { badge: t('app.badgeNoSound'), text: t('app.micSilent') }
        : errorText !== null && !active
          ? { badge: t('app.badgeNoMic'), text: errorText, alert: true }
          : null;
  if (view.isMiniMode) {
    return (
      <MiniBar
        onStart={ops.startCapture}
        onStop={ops.stopSession}
        onPause={ops.pause}
        onResume={ops.resume}
        notice={micStatus}
      />
    );
  }

  const idle = !active;
  const appClass = ['app', active ? alertClass(view.effectiveTier) : ''].filter(Boolean).join(' ');

  // The overlays stand beside the main view, not inside it: its tier-3 shake moves it, and a moved (or
  // scrolled) parent would carry a fixed overlay along.
  return (
    <>
      <div ref={appRef} class={appClass} data-active={active || undefined}>
        {notices.rolledBackVersion !== null && (
          <RolledBackNotice version={notices.rolledBackVersion} onDismiss={notices.dismissRolledBack} />
        )}
        {notices.updateVersion !== null && (
          <UpdateNotice version={notices.updateVersion} onDismiss={notices.dismissUpdate} />
        )}
        <header class="header">
          <h1 class="title">{t('app.title')}</h1>
          {active && <SessionClock paused={view.isPaused} />}
        </header>
        {/* The meters bind the store's level, limit, zone and history themselves, so the frame-by-frame
            redraws stay inside them instead of re-rendering the whole shell. */}
        <div class="main-row">
          {GAUGE}
          {STATS}
        </div>
        {BAR}
        {WAVEFORM}
        {SLIDER}
        {idle && (
          <MicSelector
            selectedId={view.selectedMic}
            onSelect={saveMicrophoneChoice}
            disabled={active}
            failed={errorText !== null}
          />
        )}
        {active && view.isCoolingDown && <BreathingExercise />}
        {active && view.showMicroRest && <MicroRestBanner onDismiss={store().dismissMicroRest} />}
        {idle && !warmingUp && <SessionHistoryPanel />}
        {idle && !warmingUp && <SponsorCard sponsor={rotation.current} variant="card" />}
        {warmingUp && idle && (
          <section class="warmup-section">
            <h2 class="warmup-title">{t('app.warmupTitle')}</h2>
            <p class="warmup-text">{t('app.warmupText')}</p>
            <BreathingExercise cycles={3} onComplete={ops.startCapture} onSkip={ops.startCapture} />
          </section>
        )}
        {active && startedWith !== null && (
          <p class="mic-status auto-status" role="status">
            {t('app.autoStarted', { name: startedWith || t('app.anotherApp') })}
          </p>
        )}
        {micStatus && micStatus.text !== errorText && (
          <p class="mic-status" role="status">
            {micStatus.text}
          </p>
        )}
        <div class="controls">
          {active ? (
            <>
              <button type="button" class="btn btn-pause" onClick={view.isPaused ? ops.resume : ops.pause}>
                {view.isPaused ? t('app.resume') : t('app.pause')}
              </button>
              <button type="button" class="btn btn-stop" onClick={ops.stopSession}>
                {t('app.stop')}
              </button>
            </>
          ) : (
            <button type="button" class="btn btn-start" onClick={warmingUp ? ops.startCapture : ops.beginWarmUp}>
              {t('app.start')}
            </button>
          )}
          <button type="button" class="btn btn-mini" onClick={ops.switchMiniMode}>
            {t('app.miniMode')}
          </button>
        </div>
        <footer class="footer-row">
          <p class="shortcuts">{t('app.shortcuts')}</p>
          <div class="footer-actions">
            <ExportButton />
            <button type="button" class="privacy-link" onClick={() => setSettingsOpen(true)}>
              {t('settings.link')}
            </button>
            <button type="button" class="privacy-link" onClick={() => setPrivacyOpen(true)}>
              {t('privacy.link')}
            </button>
          </div>
        </footer>
        {errorText !== null && (
          <p ref={errorRef} class="error" role="alert">
            {errorText}
          </p>
        )}
      </div>
      {summaryOpen && idle && (
        <SessionSummary key={ops.summaryKey} onClose={ops.closeSummary} onLimitChange={scheduleSave} />
      )}
      {privacyOpen && <PrivacyDialog onClose={() => setPrivacyOpen(false)} />}
      {settingsOpen && (
        <SettingsDialog onClose={() => setSettingsOpen(false)} onSettingsChange={() => saveSettings()} />
      )}
    </>
  );
}
