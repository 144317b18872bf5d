// The settings record the UI sends with `save_config`, built from the store's current values.

import type { SessionFields } from '../engine';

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
