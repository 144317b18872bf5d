// The shell's session operations: warm-up, start, stop with its summary, pause, mini mode and reset, with
// the state they drive (warm-up shown, summary open, error line).
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { CaptureSession, sessionStore, type SessionStore } from '../engine';
import { keepRunningSession, logStoppedSession, newSummaryKey, recoverRunningSession } from '../flows/sessionLog';
import { CaptureError, openHostCapture, type CaptureEndReason } from '../host/capture';
import { setMiniMode } from '../host/miniMode';
import { captureEndText, useText } from '../text';

/** What the shell needs of a capture session; tests hand in their own. */
export interface CaptureSessionControl {
  start(
    deviceId: string,
    onCaptureLost?: (reason: CaptureEndReason) => void,
    onStall?: (stalled: boolean) => void,
  ): Promise<void>;
  stop(): void;
  pause(): void;
  resume(): void;
}

const store = (): SessionStore => sessionStore.getState();

/** How long the microphone may take to open before the view says that it is opening. */
export const OPENING_NOTICE_MS = 300;

declare global {
  interface Window {
    /** Run by the host before the app ends: a running session is kept as Stop would keep it. */
    __murmeloBeforeQuit?: () => void;
  }
}

export interface SessionControls {
  beginWarmUp(): void;
  startCapture(): Promise<void>;
  stopSession(): void;
  pause(): void;
  resume(): void;
  switchMiniMode(): void;
  resetSession(): void;
  /** The global toggle: stops a running session, else begins the warm-up; never starts capture itself. */
  toggleSession(): void;
  closeSummary(): void;
  warmingUp: boolean;
  summaryOpen: boolean;
  /** Which stop the summary is for: each stop shows a summary of its own. */
  summaryKey: number;
  /** Why the microphone could not be opened or went away; stays until the next start. */
  errorText: string | null;
  /** The microphone has been opening for a while. */
  opening: boolean;
  /** The running session's microphone sends no sound. */
  stalled: boolean;
}

export function useSessionControls(givenSession?: CaptureSessionControl): SessionControls {
  const session = useMemo<CaptureSessionControl>(() => givenSession ?? new CaptureSession(openHostCapture), []);
  const [summaryOpen, setSummaryOpen] = useState(false);
  const [warmingUp, setWarmingUp] = useState(false);
  const [errorText, setErrorText] = useState<string | null>(null);
  const [opening, setOpening] = useState(false);
  const [stalled, setStalled] = useState(false);
  const text = useText();
  const starting = useRef(false);
  const summaryKey = useRef(0);

  // The operations touch only the store, the session and state setters, so one set serves every render.
  const ops = useMemo(() => {
    // While the microphone opens (a headset switching profile takes a second or two) the session is neither
    // idle nor running: a press then must not arm a warm-up that would start capture again after Stop.
    const busy = () => starting.current || store().isActive;
    const beginWarmUp = () => {
      if (busy()) return;
      setSummaryOpen(false);
      setWarmingUp(true);
    };
    const startCapture = async () => {
      if (busy()) return;
      setErrorText(null);
      setWarmingUp(false);
      setStalled(false);
      starting.current = true;
      const slow = setTimeout(() => setOpening(true), OPENING_NOTICE_MS);
      try {
        await session.start(store().selectedMic, captureLost, setStalled);
      } catch (error) {
        const key = captureEndText(error instanceof CaptureError ? error.reason : 'failed');
        if (key) setErrorText(text.t(key));
      } finally {
        clearTimeout(slow);
        setOpening(false);
        starting.current = false;
        // A running capture never leaves a warm-up armed for the idle view after it.
        if (store().isActive) setWarmingUp(false);
      }
    };
    const stopSession = () => {
      // Read before stopping: the summary is for a session that counted at least one second. A stop of a
      // session that is not running (a second stop before the view caught up) records nothing twice.
      const running = store().isActive;
      const counted = store().sessionSeconds > 0;
      session.stop();
      setStalled(false);
      if (running && counted) {
        logStoppedSession();
        summaryKey.current = newSummaryKey();
        setSummaryOpen(true);
      }
    };
    // An unplugged microphone ends the session as Stop would, so nothing counts silence as a quiet voice.
    const captureLost = (reason: CaptureEndReason) => {
      stopSession();
      setErrorText(text.t(captureEndText(reason, true) ?? 'app.micDisconnected'));
    };
    // Quitting keeps a running session's record as Stop would, without a summary nobody would see.
    const keepBeforeQuit = () => {
      if (!store().isActive) return;
      const counted = store().sessionSeconds > 0;
      session.stop();
      if (counted) logStoppedSession();
    };
    const pause = () => session.pause();
    const resume = () => session.resume();
    const switchMiniMode = () => {
      // The wizard always keeps the normal window.
      if (!store().isCalibrated) return;
      const next = !store().isMiniMode;
      store().toggleMiniMode();
      setMiniMode(next ? { active: true, position: store().miniPosition } : { active: false });
    };
    const resetSession = () => {
      store().resetSession();
      setSummaryOpen(false);
    };
    const toggleSession = () => {
      if (store().isActive) stopSession();
      else beginWarmUp();
    };
    const closeSummary = () => setSummaryOpen(false);
    return {
      beginWarmUp,
      startCapture,
      stopSession,
      pause,
      resume,
      switchMiniMode,
      resetSession,
      toggleSession,
      closeSummary,
      keepBeforeQuit,
    };
  }, []);

  // Each second of a running session is kept, so an end of the app the page never hears of loses nothing;
  // what the last run left is put in the history first.
  useEffect(() => {
    recoverRunningSession();
    let kept = { active: false, seconds: 0 };
    return sessionStore.subscribe((st) => {
      if (st.isActive === kept.active && st.sessionSeconds === kept.seconds) return;
      kept = { active: st.isActive, seconds: st.sessionSeconds };
      keepRunningSession();
    });
  }, []);

  useEffect(() => {
    window.__murmeloBeforeQuit = ops.keepBeforeQuit;
    return () => {
      if (window.__murmeloBeforeQuit === ops.keepBeforeQuit) delete window.__murmeloBeforeQuit;
    };
  }, []);

  // Nothing could stop a capture this shell started once it is gone, so the microphone is released then.
  useEffect(
    () => () => {
      if (store().isActive || starting.current) session.stop();
    },
    [],
  );

  return { ...ops, warmingUp, summaryOpen, summaryKey: summaryKey.current, errorText, opening, stalled };
}
