// The metering engine's public surface in one import for views and flows.
export { now, setClock, installManualClock, type ManualClock } from './clock';
export { roundHalfUp, clamp } from './round';
export {
  ZONE_NAMES,
  ZONE_COLORS,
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
export { computeLevel, aWeightFactor, aWeights, ExponentialSmoother, DEFAULT_SAMPLE_RATE } from './level';
export {
  LevelMeter,
  captureConstraints,
  openCapture,
  createAnalyser,
  releaseCapture,
  FFT_SIZE,
  ANALYSER_SMOOTHING,
} from './levelMeter';
export { LevelCadence, LEVEL_PERIOD_MS } from './levelCadence';
export { rememberMicChoice, renamedMicId, MIC_CHOICE_KEY } from './micChoice';
export { MovingAverage } from './movingAverage';
export {
  sessionStore,
  createSessionStore,
  tooLoudAverage,
  HISTORY_LENGTH,
  type SessionStore,
  type SessionFields,
  type SessionActions,
  type SessionCues,
  type MiniPosition,
  type ZoneTime,
  type ZoneMinute,
} from './store';
export { useSession, shallowEqual } from './useSession';
export {
  ToneGenerator,
  playTone,
  tryOpenCueGate,
  playAlertCue,
  playRecoveryCue,
  milestoneIndex,
  playMilestoneChime,
  STREAK_MILESTONES,
} from './tones';
export { suggestThreshold, sessionScore } from './stats';
export {
  loadSessionHistory,
  appendSessionRecord,
  suggestChallengeThreshold,
  SESSION_HISTORY_KEY,
  MAX_SESSION_RECORDS,
  MAX_TIMELINE_MINUTES,
  isZoneMinutes,
  type SessionRecord,
} from './history';
