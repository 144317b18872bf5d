// The shell's session operations: warm-up, start, stop with its summary, pause, mini mode and reset, with
// the state they drive (warm-up shown, summary open, error line).
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { LevelMeter, sessionStore, type SessionStore } from '../engine';
import { logStoppedSession, newSummaryKey } from '../flows/sessionLog';
import { CaptureError } from '../host/capture';
import { invokeCommand } from '../host/invokeCommand';
import { useText } from '../text';

/** What the shell needs of a level meter; tests hand in their own. */
export interface MeterControl {
  start(deviceId: string, onCaptureLost?: () => void): Promise<void>;
  stop(): void;
  pause(): void;
  resume(): void;
}

const store = (): SessionStore => sessionStore.getState();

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
  errorText: string | null;
}

export function useSessionControls(givenMeter?: MeterControl): SessionControls {
  const meter = useMemo<MeterControl>(() => givenMeter ?? new LevelMeter(), []);
  const [summaryOpen, setSummaryOpen] = useState(false);
  const [warmingUp, setWarmingUp] = useState(false);
  const [errorText, setErrorText] = useState<string | null>(null);
  const text = useText();
  const starting = useRef(false);
  const summaryKey = useRef(0);

  // The operations touch only the store, the meter and state setters, so one set serves every render.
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
      starting.current = true;
      try {
        await meter.start(store().selectedMic, captureLost);
      } catch (error) {
        setErrorText(
          text.t(error instanceof CaptureError && error.reason === 'not_found' ? 'app.micNotFound' : 'app.micError'),
        );
      } finally {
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
      meter.stop();
      if (running && counted) {
        logStoppedSession();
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
    };
  }, []);

  // Nothing could stop a capture this shell started once it is gone, so the microphone is released then.
  useEffect(
    () => () => {
      if (store().isActive || starting.current) meter.stop();
    },
    [],
  );

  return { ...ops, warmingUp, summaryOpen, summaryKey: summaryKey.current, errorText };
}
