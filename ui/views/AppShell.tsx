// The root view: picks the window's face, runs the session flow around the level meter, the in-window keys
// and the start-up work (configuration, update check, global shortcuts).
import { useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState } from 'preact/hooks';
import { LevelMeter, sessionStore, shallowEqual, useSession, type SessionStore } from '../engine';
import { BreathingExercise } from '../flows/BreathingExercise';
import { CalibrationWizard } from '../flows/CalibrationWizard';
import { ExportButton } from '../flows/ExportButton';
import { MicroRestBanner } from '../flows/MicroRestBanner';
import { PrivacyDialog } from '../flows/PrivacyDialog';
import { SessionHistoryPanel } from '../flows/SessionHistoryPanel';
import { SessionSummary } from '../flows/SessionSummary';
import { SettingsDialog } from '../flows/SettingsDialog';
import { SponsorCard } from '../flows/SponsorCard';
import { newSummaryKey } from '../flows/sessionLog';
import { SponsorRotation } from '../flows/sponsors';
import { useText } from '../text';
import { formatClock } from './clockText';
import { buildConfigRecord } from './configRecord';
import { registerGlobalShortcuts } from './globalShortcuts';
import { HistoryWaveform } from './HistoryWaveform';
import { invokeCommand } from './invokeCommand';
import { LevelBar } from './LevelBar';
import { LevelGauge } from './LevelGauge';
import { LimitSlider } from './LimitSlider';
import { MicSelector } from './MicSelector';
import { MiniBar } from './MiniBar';
import { SessionStatsPanel } from './SessionStatsPanel';
import { startTrayNotifier } from './trayNotifier';
import {
  decideOverlayKey,
  decideShellKey,
  isFormControlTarget,
  type ShellKeyAction,
  type ShellOverlay,
} from './shellKeys';
import { RolledBackNotice, UpdateNotice } from './UpdateNotice';
import { checkForUpdate, checkRolledBack } from './updates';
import { useShownOnce } from './useShownOnce';

declare global {
  interface Window {
    /** The shell's `switchMiniMode`, run by the tray menu's "Mini Mode" item. */
    __toggleMiniMode?: () => void;
  }
}

/** What the shell needs of a level meter; tests hand in their own. */
export interface MeterControl {
  start(deviceId: string, onCaptureLost?: () => void): Promise<void>;
  stop(): void;
  pause(): void;
  resume(): void;
}

export interface AppShellProps {
  meter?: MeterControl;
}

const store = (): SessionStore => sessionStore.getState();

// The corner a configuration's mini mode asked for while the wizard still showed: the wizard keeps the normal
// window, and the bar comes when it ends.
let miniCornerAfterWizard: string | null = null;

/** Puts the host's configuration record into the store, key by key in a fixed order. */
export function applyConfig(config: unknown): void {
  if (typeof config !== 'object' || config === null) return;
  const c = config as Record<string, unknown>;
  const s = store();
  // Presence, not truthiness: a stored limit of 0 is applied.
  if (typeof c['threshold'] === 'number' && Number.isFinite(c['threshold'])) s.setThreshold(c['threshold']);
  if (typeof c['selected_mic'] === 'string' && c['selected_mic'] !== '') s.setSelectedMic(c['selected_mic']);
  if (c['sound_alerts'] === true) s.setSoundAlerts(true);
  const position = c['mini_position'];
  if (position === 'top-left' || position === 'top-right') s.setMiniPosition(position);
  if (c['mini_mode_default'] === true) {
    s.setMiniMode(true);
    // The corner goes to the host as read; the host itself treats anything but "top-left" as the right corner.
    const corner = typeof position === 'string' && position !== '' ? position : 'top-right';
    if (s.isCalibrated) void invokeCommand('set_mini_mode', { active: true, position: corner });
    else miniCornerAfterWizard = corner;
  }
}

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
const SLIDER = <LimitSlider />;

/** The session clock in the header: the one part of the main view that changes every second. */
function SessionClock({ paused }: { paused: boolean }) {
  const seconds = useSession((st) => st.sessionSeconds);
  return <span class={paused ? 'timer timer-paused' : 'timer'}>{formatClock(seconds)}</span>;
}

function alertClass(tier: number): string {
  if (tier >= 3) return 'alert-tier-3';
  if (tier === 2) return 'alert-tier-2';
  if (tier === 1) return 'alert-tier-1';
  return '';
}

export function AppShell({ meter: givenMeter }: AppShellProps) {
  const meter = useMemo<MeterControl>(() => givenMeter ?? new LevelMeter(), []);
  const rotation = useMemo(() => new SponsorRotation(), []);
  const [summaryOpen, setSummaryOpen] = useState(false);
  const [warmingUp, setWarmingUp] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [privacyOpen, setPrivacyOpen] = useState(false);
  const [updateVersion, setUpdateVersion] = useState<string | null>(null);
  const [rolledBackVersion, setRolledBackVersion] = useState<string | null>(null);
  const [errorText, setErrorText] = useState<string | null>(null);
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const view = useSession(pickShellFields, shallowEqual);
  const shown = useShownOnce();
  const text = useText();
  const starting = useRef(false);
  // Which stop the summary is for: shown again after mini mode, it must not log that session a second time.
  const summaryKey = useRef(0);
  const appRef = useRef<HTMLDivElement>(null);
  const errorRef = useRef<HTMLParagraphElement>(null);

  // The zone's background follows the level many times a minute; written straight to the window's root,
  // it does not redraw the whole main view each time.
  useLayoutEffect(() => {
    let shown: string | null = null;
    const paint = (st: SessionStore) => {
      const root = appRef.current;
      const bg = st.isActive ? st.zone.bg : '';
      if (!root || bg === shown) return;
      root.style.backgroundColor = bg;
      shown = bg;
    };
    paint(store());
    return sessionStore.subscribe(paint);
  });

  // The operations touch only the store, the meter and state setters, so one set serves every render.
  const ops = useMemo(() => {
    const beginWarmUp = () => {
      setSummaryOpen(false);
      setWarmingUp(true);
    };
    const startCapture = async () => {
      setErrorText(null);
      setWarmingUp(false);
      starting.current = true;
      try {
        await meter.start(store().selectedMic, captureLost);
      } catch {
        setErrorText(text.t('app.micError'));
      } finally {
        starting.current = false;
      }
    };
    const stopSession = () => {
      // Read before stopping: the summary is for a session that counted at least one second.
      const counted = store().sessionSeconds > 0;
      meter.stop();
      if (counted) {
        summaryKey.current = newSummaryKey();
        setSummaryOpen(true);
      }
    };
    // An unplugged microphone ends the session as Stop would, so nothing counts silence as a quiet voice.
    const captureLost = () => {
      stopSession();
      setErrorText(text.t('app.micDisconnected'));
    };
    const pause = () => meter.pause();
    const resume = () => meter.resume();
    const switchMiniMode = () => {
      // The wizard always keeps the normal window.
      if (!store().isCalibrated) return;
      const next = !store().isMiniMode;
      store().toggleMiniMode();
      void invokeCommand('set_mini_mode', { active: next, position: store().miniPosition });
    };
    const chooseMicrophone = (deviceId: string) => {
      store().setSelectedMic(deviceId);
      void invokeCommand('save_config', { config: buildConfigRecord(store()) });
    };
    const resetSession = () => {
      store().resetSession();
      setSummaryOpen(false);
    };
    // The global toggle reads the store at the key press and never starts capture itself.
    const toggleSession = () => {
      if (store().isActive) stopSession();
      else beginWarmUp();
    };
    return {
      beginWarmUp,
      startCapture,
      stopSession,
      pause,
      resume,
      switchMiniMode,
      chooseMicrophone,
      resetSession,
      toggleSession,
    };
  }, []);

  // The overlay over the window, if any; while one shows, the window's keys are its own. Settings is drawn
  // above Privacy, and both above the summary.
  const overlay: ShellOverlay = !view.isCalibrated
    ? 'wizard'
    : view.isMiniMode
      ? null
      : settingsOpen
        ? 'settings'
        : privacyOpen
          ? 'privacy'
          : summaryOpen && !view.isActive
            ? 'summary'
            : null;

  // Keys act on the flags of the latest render.
  const flags = { warmingUp, isActive: view.isActive, isPaused: view.isPaused, counted: view.counted, overlay };
  const keyFlags = useRef(flags);
  keyFlags.current = flags;

  useEffect(() => {
    const keyActions: Record<ShellKeyAction, () => unknown> = {
      startCapture: ops.startCapture,
      stopSession: ops.stopSession,
      beginWarmUp: ops.beginWarmUp,
      pause: ops.pause,
      resume: ops.resume,
      switchMiniMode: ops.switchMiniMode,
      reset: ops.resetSession,
    };
    const closeOverlay: Record<Exclude<ShellOverlay, 'wizard' | null>, () => void> = {
      settings: () => setSettingsOpen(false),
      privacy: () => setPrivacyOpen(false),
      summary: () => setSummaryOpen(false),
    };
    const onOverlayKey = (event: KeyboardEvent, shown: Exclude<ShellOverlay, null>) => {
      const cards = document.querySelectorAll('[aria-modal="true"]');
      const card = cards.length > 0 ? cards[cards.length - 1] : null;
      const inside = card !== null && event.target instanceof Node && card.contains(event.target);
      const { close, suppress } = decideOverlayKey(event.key, shown, inside);
      if (suppress) event.preventDefault();
      if (close && shown !== 'wizard' && !event.repeat) closeOverlay[shown]();
    };
    const onKey = (event: KeyboardEvent) => {
      if (isFormControlTarget(event.target)) return;
      const shown = keyFlags.current.overlay;
      if (shown !== null) {
        onOverlayKey(event, shown);
        return;
      }
      const { action, suppress } = decideShellKey(event.key, keyFlags.current);
      if (suppress) event.preventDefault();
      // A held key repeats its press; acting on each repeat would flip the session or the window on and off.
      if (action && !event.repeat) void keyActions[action]();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  // Start-up: none of these waits for another.
  useEffect(() => {
    let alive = true;
    let teardown: (() => void) | undefined;
    void invokeCommand('get_config').then((config) => {
      if (config !== undefined) applyConfig(config);
    });
    void checkForUpdate().then((answer) => {
      if (alive && answer.available && answer.version) setUpdateVersion(answer.version);
    });
    void checkRolledBack().then((version) => {
      if (alive && version) setRolledBackVersion(version);
    });
    void registerGlobalShortcuts(ops.toggleSession, ops.switchMiniMode).then((remove) => {
      if (alive) teardown = remove;
      else remove();
    });
    const stopListening = rotation.subscribe(() => redraw(0));
    const stopTray = startTrayNotifier();
    return () => {
      alive = false;
      teardown?.();
      stopListening();
      stopTray();
      delete window.__toggleMiniMode;
      // Nothing could stop a capture this shell started once it is gone, so the microphone is released now.
      if (store().isActive || starting.current) meter.stop();
    };
  }, []);

  useEffect(() => {
    window.__toggleMiniMode = ops.switchMiniMode;
  });

  // Mini mode asked for at start applies once the wizard has ended.
  useEffect(() => {
    if (!view.isCalibrated || miniCornerAfterWizard === null) return;
    const corner = miniCornerAfterWizard;
    miniCornerAfterWizard = null;
    if (store().isMiniMode) void invokeCommand('set_mini_mode', { active: true, position: corner });
  }, [view.isCalibrated]);

  // The line sits under the footer, below the fold of the window's usual height: bring it into sight, and
  // again when the summary that a lost microphone opens is closed (the idle view has grown meanwhile).
  useEffect(() => {
    errorRef.current?.scrollIntoView?.({ block: 'nearest' });
  }, [errorText, summaryOpen]);

  // Started in the tray, the wizard waits for the window's first showing to greet.
  if (!view.isCalibrated) return shown ? <CalibrationWizard onComplete={() => undefined} /> : null;
  if (view.isMiniMode) {
    return <MiniBar onStart={ops.startCapture} onStop={ops.stopSession} onPause={ops.pause} onResume={ops.resume} />;
  }

  const { t } = text;
  const active = view.isActive;
  const idle = !active;
  const appClass = ['app', active ? alertClass(view.effectiveTier) : ''].filter(Boolean).join(' ');

  // The overlays stand beside the main view, not inside it: its tier-3 shake moves it, and a moved (or
  // scrolled) parent would carry a fixed overlay along.
  return (
    <>
      <div ref={appRef} class={appClass} data-active={active || undefined}>
        {rolledBackVersion !== null && (
          <RolledBackNotice version={rolledBackVersion} onDismiss={() => setRolledBackVersion(null)} />
        )}
        {updateVersion !== null && <UpdateNotice version={updateVersion} onDismiss={() => setUpdateVersion(null)} />}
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
        {idle && <MicSelector selectedId={view.selectedMic} onSelect={ops.chooseMicrophone} disabled={active} />}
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
        <SessionSummary
          key={summaryKey.current}
          sessionKey={summaryKey.current}
          onClose={() => setSummaryOpen(false)}
        />
      )}
      {privacyOpen && <PrivacyDialog onClose={() => setPrivacyOpen(false)} />}
      {settingsOpen && <SettingsDialog onClose={() => setSettingsOpen(false)} />}
    </>
  );
}
