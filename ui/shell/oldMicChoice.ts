// A microphone choice saved by an earlier version, taken over once at start-up: its web-engine id becomes
// the input listed under the name saved beside it, the settings file gets the new id, and the old record
// goes. While no input has that name (its device unplugged) the choice stays as it is, shown as not found,
// and is taken over when that device appears.
import { forgetOldMicChoice, hostMicId, isWebEngineId, sessionStore } from '../engine';
import { watchMicrophones } from '../host/microphones';
import { saveSettings } from './settings';

/** Runs once the configuration is in the store; answers the action that stops waiting for the device. */
export function takeOverOldMicChoice(): () => void {
  if (!isWebEngineId(sessionStore.getState().selectedMic)) {
    // Nothing to take over, or done by an earlier start: the old record is of no more use.
    forgetOldMicChoice();
    return () => undefined;
  }
  let done = false;
  let stopWatching: (() => void) | undefined;
  const finish = () => {
    done = true;
    stopWatching?.();
    forgetOldMicChoice();
  };
  stopWatching = watchMicrophones((inputs) => {
    if (done) return;
    const s = sessionStore.getState();
    // The user chose another input meanwhile: that choice stands.
    if (!isWebEngineId(s.selectedMic)) return finish();
    const found = hostMicId(s.selectedMic, inputs);
    if (found === s.selectedMic && !inputs.some((m) => m.id === found)) return;
    if (found !== s.selectedMic) {
      s.setSelectedMic(found);
      saveSettings();
    }
    finish();
  });
  // The list may have been known already, and the choice taken over before the watch was answered.
  if (done) stopWatching();
  return () => {
    done = true;
    stopWatching?.();
  };
}
