// Stand-in for the configuration record builder until the meter views are merged.
import type { SessionStore } from '../engine';

export function buildConfigRecord(state: SessionStore) {
  return {
    threshold: state.threshold,
    selected_mic: state.selectedMic,
    mini_mode_default: state.isMiniMode,
    sound_alerts: state.soundAlerts,
    mini_position: state.miniPosition,
  };
}
