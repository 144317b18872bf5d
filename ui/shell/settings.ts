// The settings file as the UI sees it: what `get_config` answers, decoded, and the record `save_config`
// writes, built from the store; every save goes through `saveSettings`.

import { sessionStore, type MiniPosition, type SessionFields } from '../engine';
import { invokeCommand } from '../host/invokeCommand';

/** The configuration keys the UI owns, in the file's key order; the window position is the host's. */
export interface ConfigRecord {
  threshold: number;
  selected_mic: string;
  mini_mode_default: boolean;
  sound_alerts: boolean;
  mini_position: string;
}

export type ConfigSource = Pick<
  SessionFields,
  'threshold' | 'selectedMic' | 'isMiniMode' | 'soundAlerts' | 'miniPosition'
>;

/**
 * The complete record for a save. The host replaces the whole file with what it is sent, so every save
 * carries every setting; a partial record would reset the others to their defaults.
 */
export function buildConfigRecord(state: ConfigSource): ConfigRecord {
  return {
    threshold: state.threshold,
    selected_mic: state.selectedMic,
    mini_mode_default: state.isMiniMode,
    sound_alerts: state.soundAlerts,
    mini_position: state.miniPosition,
  };
}

/** The settings a loaded record holds; a member is absent when the record leaves the store's value alone. */
export interface LoadedSettings {
  threshold?: number;
  selectedMic?: string;
  soundAlerts?: true;
  miniPosition?: MiniPosition;
  /** Present when the window starts as the mini bar: the corner as read, which the host interprets. */
  miniCorner?: string;
}

/** Decodes the host's configuration record; anything that is not a record gives nothing to apply. */
export function decodeConfigRecord(config: unknown): LoadedSettings | undefined {
  if (typeof config !== 'object' || config === null) return undefined;
  const c = config as Record<string, unknown>;
  const loaded: LoadedSettings = {};
  // Presence, not truthiness: a stored limit of 0 is applied.
  if (typeof c['threshold'] === 'number' && Number.isFinite(c['threshold'])) loaded.threshold = c['threshold'];
  // An empty choice is the system default, which the store holds already.
  if (typeof c['selected_mic'] === 'string' && c['selected_mic'] !== '') loaded.selectedMic = c['selected_mic'];
  if (c['sound_alerts'] === true) loaded.soundAlerts = true;
  const position = c['mini_position'];
  if (position === 'top-left' || position === 'top-right') loaded.miniPosition = position;
  if (c['mini_mode_default'] === true) {
    // The host itself treats anything but "top-left" as the right corner.
    loaded.miniCorner = typeof position === 'string' && position !== '' ? position : 'top-right';
  }
  return loaded;
}

/** Writes every setting as the store holds it now, with `changes` laid over; never fails. */
export function saveSettings(changes: Partial<ConfigSource> = {}): void {
  void invokeCommand('save_config', { config: buildConfigRecord({ ...sessionStore.getState(), ...changes }) });
}

/** Quiet time after the last limit change before the settings are written. */
const SAVE_DELAY_MS = 500;

// One pending save for the whole page, outliving the slider: switching to mini mode mid-drag still saves.
let pendingSave: ReturnType<typeof setTimeout> | undefined;

/** Saves the settings with limit `value` once no other limit change follows within the delay. */
export function scheduleSave(value: number): void {
  if (pendingSave !== undefined) clearTimeout(pendingSave);
  pendingSave = setTimeout(() => {
    pendingSave = undefined;
    // The other settings are read now, at expiry, so the save carries their latest values.
    saveSettings({ threshold: value });
  }, SAVE_DELAY_MS);
}

/** The main view's microphone choice: the store takes the device and the settings file follows. */
export function saveMicrophoneChoice(deviceId: string): void {
  sessionStore.getState().setSelectedMic(deviceId);
  saveSettings();
}
