// Puts the application's one session store and its shared companions back to their start-up state.

import { cleanup } from '@testing-library/preact';
import { act } from '@testing-library/preact';
import { resetZoneClassifier, sessionStore, setZoneThreshold, tooLoudAverage, type SessionStore } from '../engine';

export function resetSessionStore(): void {
  cleanup();
  setZoneThreshold(70);
  resetZoneClassifier();
  tooLoudAverage.reset();
  sessionStore.setState(sessionStore.getInitialState(), true);
}

/** Runs store actions inside act, so subscribed views have redrawn when it returns. */
export function update(change: (state: SessionStore) => void): void {
  act(() => change(sessionStore.getState()));
}
