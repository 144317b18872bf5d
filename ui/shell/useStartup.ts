// The shell's start-up work, none of it waiting for another: the stored settings, the update and rollback
// notices, the global shortcuts, the tray's mini-mode hook and the tray icon's session state.
import { useEffect, useState } from 'preact/hooks';
import { sessionStore } from '../engine';
import { registerGlobalShortcuts } from '../host/globalShortcuts';
import { invokeCommand } from '../host/invokeCommand';
import { setMiniMode } from '../host/miniMode';
import { checkForUpdate, checkRolledBack } from '../host/updates';
import { t } from '../text';
import { startHostTexts } from './hostTexts';
import { takeOverOldMicChoice } from './oldMicChoice';
import { decodeConfigRecord } from './settings';
import { startTrayNotifier } from './trayNotifier';

declare global {
  interface Window {
    /** The shell's `switchMiniMode`, run by the tray menu's "Mini Mode" item. */
    __toggleMiniMode?: () => void;
  }
}

// The corner a configuration's mini mode asked for while the wizard still showed: the wizard keeps the normal
// window, and the bar comes when it ends.
let miniCornerAfterWizard: string | null = null;

/** Puts the host's configuration record into the store, key by key in a fixed order. */
function applyConfig(config: unknown): void {
  const loaded = decodeConfigRecord(config);
  if (!loaded) return;
  const s = sessionStore.getState();
  if (loaded.threshold !== undefined) s.setThreshold(loaded.threshold);
  if (loaded.selectedMic !== undefined) s.setSelectedMic(loaded.selectedMic);
  if (loaded.soundAlerts) s.setSoundAlerts(true);
  if (loaded.miniPosition !== undefined) s.setMiniPosition(loaded.miniPosition);
  const corner = loaded.miniCorner;
  if (corner !== undefined) {
    s.setMiniMode(true);
    if (s.isCalibrated) setMiniMode({ active: true, position: corner });
    else miniCornerAfterWizard = corner;
  }
}

export interface StartupActions {
  toggleSession(): void;
  switchMiniMode(): void;
}

export interface StartupNotices {
  /** The version an update offers, until dismissed. */
  updateVersion: string | null;
  dismissUpdate(): void;
  /** The version of an update that was undone, until dismissed. */
  rolledBackVersion: string | null;
  dismissRolledBack(): void;
}

/** Runs the start-up work once; `isCalibrated` lets a stored mini mode wait for the wizard's end. */
export function useStartup(actions: StartupActions, isCalibrated: boolean): StartupNotices {
  const [updateVersion, setUpdateVersion] = useState<string | null>(null);
  const [rolledBackVersion, setRolledBackVersion] = useState<string | null>(null);

  useEffect(() => {
    let alive = true;
    let teardown: (() => void) | undefined;
    let stopTakeOver: (() => void) | undefined;
    void invokeCommand('get_config').then((config) => {
      if (config === undefined) return;
      applyConfig(config);
      // Only against the file's own choice: without it, an old record could be forgotten too early.
      if (alive) stopTakeOver = takeOverOldMicChoice();
    });
    void checkForUpdate().then((answer) => {
      if (alive && answer.available && answer.version) setUpdateVersion(answer.version);
    });
    void checkRolledBack().then((version) => {
      if (alive && version) setRolledBackVersion(version);
    });
    // Described in the language of the start: a desktop that lists them shows these.
    void registerGlobalShortcuts(actions.toggleSession, actions.switchMiniMode, {
      toggle: t('settings.shortcutToggle'),
      mini: t('settings.shortcutMini'),
    }).then((remove) => {
      if (alive) teardown = remove;
      else remove();
    });
    const stopTray = startTrayNotifier();
    const stopHostTexts = startHostTexts();
    return () => {
      alive = false;
      teardown?.();
      stopTakeOver?.();
      stopTray();
      stopHostTexts();
      delete window.__toggleMiniMode;
    };
  }, []);

  useEffect(() => {
    window.__toggleMiniMode = actions.switchMiniMode;
  });

  // Mini mode asked for at start applies once the wizard has ended.
  useEffect(() => {
    if (!isCalibrated || miniCornerAfterWizard === null) return;
    const corner = miniCornerAfterWizard;
    miniCornerAfterWizard = null;
    if (sessionStore.getState().isMiniMode) setMiniMode({ active: true, position: corner });
  }, [isCalibrated]);

  return {
    updateVersion,
    dismissUpdate: () => setUpdateVersion(null),
    rolledBackVersion,
    dismissRolledBack: () => setRolledBackVersion(null),
  };
}
