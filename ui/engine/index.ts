// The metering engine's public surface in one import for views and flows.
export { now, setClock, installManualClock, type ManualClock } from './clock';
export { roundHalfUp, clamp } from './round';
export {
  ZONE_NAMES,
  ZONE_HYSTERESIS,
  buildZoneTable,
  setZoneThreshold,
  currentZoneTable,
  classifyZone,
  resetZoneClassifier,
  displayScale,
  type Zone,
  type ZoneName,
} from './zones';
export { CaptureSession, type OpenCapture } from './captureSession';
export {
  AUTO_SESSION_KEY,
  autoSessionOn,
  autoSessionUnavailable,
  autoStartedWith,
  onAutoSessionChanged,
  setAutoSessionOn,
  setAutoSessionUnavailable,
  setAutoStartedWith,
} from './autoSession';
export { forgetOldMicChoice, hostMicId, isWebEngineId, MIC_CHOICE_KEY, SYSTEM_DEFAULT_MIC } from './micChoice';
export { MovingAverage } from './movingAverage';
export {
  sessionStore,
  tooLoudAverage,
  type SessionStore,
  type SessionFields,
  type MiniPosition,
  type ZoneTime,
  type ZoneMinute,
} from './store';
export { useSession, shallowEqual } from './useSession';
export { playTone } from './tones';
export { suggestThreshold, sessionScore } from './stats';
export { loadSessionHistory, appendSessionRecord, suggestChallengeThreshold, type SessionRecord } from './history';
