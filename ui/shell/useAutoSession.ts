// Sessions that follow another app's use of the microphone, while the user has switched it on and the
// wizard is done: one starts (without the warm-up) about a second after an app starts recording, and ends,
// as Stop ends one, once no app has recorded for ten seconds. A session started by hand is never ended by an
// app, and an app whose session the user stopped starts none until it has stopped and started again.
import { useEffect, useState } from 'preact/hooks';
import {
  autoSessionOn,
  onAutoSessionChanged,
  sessionStore,
  setAutoSessionUnavailable,
  setAutoStartedWith,
} from '../engine';
import { watchMicUse } from '../host/micUse';

/** Streams that open and close at once (a device check, a probe) start nothing. */
export const AUTO_START_DELAY_MS = 1000;
/** A call that reconnects within this keeps its one session. */
export const AUTO_STOP_GRACE_MS = 10_000;

export interface AutoSessionActions {
  startCapture(): Promise<void>;
  stopSession(): void;
}

function useAutoSessionOn(): boolean {
  const [on, setOn] = useState(autoSessionOn);
  useEffect(() => onAutoSessionChanged(() => setOn(autoSessionOn())), []);
  return on;
}

export function useAutoSession(actions: AutoSessionActions, isCalibrated: boolean): void {
  const on = useAutoSessionOn();
  useEffect(() => {
    if (!on || !isCalibrated) return undefined;
    const store = () => sessionStore.getState();
    // The streams that count now, by the server's number, with their app's name.
    const users = new Map<number, string>();
    // Streams that were recording when the user stopped: each starts nothing again while it lasts.
    const spent = new Set<number>();
    let startTimer: ReturnType<typeof setTimeout> | undefined;
    let stopTimer: ReturnType<typeof setTimeout> | undefined;
    // Whether the running session is one that an app started, and whether its end is the grace period's.
    let auto = false;
    let endingByGrace = false;

    const waiting = () => [...users].find(([id]) => !spent.has(id));
    const start = async () => {
      startTimer = undefined;
      const first = waiting();
      if (!first || store().isActive) return;
      auto = true;
      setAutoStartedWith(first[1]);
      await actions.startCapture();
      if (!store().isActive) {
        auto = false;
        setAutoStartedWith(null);
      }
    };
    const endByGrace = () => {
      stopTimer = undefined;
      if (!auto || users.size > 0 || !store().isActive) return;
      endingByGrace = true;
      actions.stopSession();
      endingByGrace = false;
    };
    const consider = () => {
      if (!store().isActive && waiting()) startTimer ??= setTimeout(() => void start(), AUTO_START_DELAY_MS);
      else if (startTimer !== undefined) {
        clearTimeout(startTimer);
        startTimer = undefined;
      }
      if (auto && store().isActive && users.size === 0) stopTimer ??= setTimeout(endByGrace, AUTO_STOP_GRACE_MS);
      else if (stopTimer !== undefined) {
        clearTimeout(stopTimer);
        stopTimer = undefined;
      }
    };

    let wasActive = store().isActive;
    const stopStore = sessionStore.subscribe((st) => {
      if (st.isActive === wasActive) return;
      wasActive = st.isActive;
      if (!st.isActive) {
        // Stopped by the user (or the microphone went): the apps recording now had their session.
        if (!endingByGrace) users.forEach((_, id) => spent.add(id));
        auto = false;
        setAutoStartedWith(null);
      }
      consider();
    });
    const stopWatching = watchMicUse({
      started(id, name) {
        users.set(id, name);
        consider();
      },
      stopped(id) {
        users.delete(id);
        spent.delete(id);
        consider();
      },
      unavailable: (why) => setAutoSessionUnavailable(why),
    });
    return () => {
      stopWatching();
      stopStore();
      clearTimeout(startTimer);
      clearTimeout(stopTimer);
      setAutoSessionUnavailable(null);
      if (auto) setAutoStartedWith(null);
    };
  }, [on, isCalibrated]);
}
