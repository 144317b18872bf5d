// Sessions that start themselves when another app uses the microphone: the user's choice (off unless
// switched on), whether the sound server can tell, and which app started the running session.

export const AUTO_SESSION_KEY = 'murmelo_auto_session';

type Listener = () => void;
const listeners = new Set<Listener>();
let startedWith: string | null = null;
let unavailable: string | null = null;

function changed(): void {
  listeners.forEach((fn) => fn());
}

/** Calls `fn` after any change of the three; answers the unsubscribe. */
export function onAutoSessionChanged(fn: Listener): () => void {
  listeners.add(fn);
  return () => listeners.delete(fn);
}

export function autoSessionOn(): boolean {
  try {
    return localStorage.getItem(AUTO_SESSION_KEY) === 'on';
  } catch {
    return false;
  }
}

export function setAutoSessionOn(on: boolean): void {
  try {
    if (on) localStorage.setItem(AUTO_SESSION_KEY, 'on');
    else localStorage.removeItem(AUTO_SESSION_KEY);
  } catch {
    /* disabled storage: the choice lasts until the app ends */
  }
  if (!on) unavailable = null;
  changed();
}

/** The app whose use of the microphone started the running session; null for a session started by hand. */
export function autoStartedWith(): string | null {
  return startedWith;
}

export function setAutoStartedWith(name: string | null): void {
  if (name === startedWith) return;
  startedWith = name;
  changed();
}

/** Why the sound server cannot tell which apps record, if it cannot. */
export function autoSessionUnavailable(): string | null {
  return unavailable;
}

export function setAutoSessionUnavailable(why: string | null): void {
  if (why === unavailable) return;
  unavailable = why;
  changed();
}
