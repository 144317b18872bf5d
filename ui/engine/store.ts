// The session store: live level and zone, alert escalation, session counters and the settings the
// screens need; one per process, changed only through its actions.
import { createStore, type StateCreator, type StoreApi } from 'zustand/vanilla';
import { now } from './clock';
import { SYSTEM_DEFAULT_MIC } from './micChoice';
import { MovingAverage } from './movingAverage';
import { milestoneIndex, playAlertCue, playMilestoneChime, playRecoveryCue } from './tones';
import { classifyZone, resetZoneClassifier, setZoneThreshold, ZONE_NAMES, type Zone, type ZoneName } from './zones';

export const HISTORY_LENGTH = 120;
export const AVERAGE_WINDOW = 30;
export const COOLDOWN_MS = 10000;
export const MICRO_REST_INTERVAL_SECONDS = 1200;
export const TIER_2_AFTER_MS = 2000;
export const TIER_3_AFTER_MS = 5000;

export type MiniPosition = 'top-left' | 'top-right';
export type ZoneTime = Record<ZoneName, number>;
/** Seconds counted in each zone during one minute of session time, in the order of `ZONE_NAMES`. */
export type ZoneMinute = readonly [number, number, number, number, number];

export interface SessionFields {
  level: number;
  zone: Zone;
  /** The last 120 levels, oldest first; a new array on every level so views can compare by identity. */
  history: readonly number[];
  isActive: boolean;
  isPaused: boolean;
  alertTier: number;
  effectiveTier: number;
  tooLoudSince: number;
  cooldownUntil: number;
  isCoolingDown: boolean;
  streakSeconds: number;
  bestStreak: number;
  peakLevel: number;
  tooLoudCount: number;
  sessionSeconds: number;
  zoneTime: Readonly<ZoneTime>;
  /**
   * The session minute by minute: entry k holds the ticks of counted seconds 60k+1 … 60k+60 per zone, so
   * paused and idle time leave no gap and the entries add up to `zoneTime`.
   */
  zoneMinutes: readonly ZoneMinute[];
  showMicroRest: boolean;
  lastMicroRestAt: number;
  threshold: number;
  isMiniMode: boolean;
  isCalibrated: boolean;
  selectedMic: string;
  soundAlerts: boolean;
  miniPosition: MiniPosition;
}

export interface SessionActions {
  setLevel(level: number): void;
  incrementSessionTime(): void;
  resetSession(): void;
  setActive(active: boolean): void;
  setPaused(paused: boolean): void;
  setThreshold(threshold: number): void;
  setMiniMode(mini: boolean): void;
  toggleMiniMode(): void;
  setCalibrated(calibrated: boolean): void;
  setSelectedMic(deviceId: string): void;
  setSoundAlerts(on: boolean): void;
  setMiniPosition(position: MiniPosition): void;
  dismissMicroRest(): void;
}

export type SessionStore = SessionFields & SessionActions;

/** The sounds the store starts; replaceable so tests can count them. */
export interface SessionCues {
  alert(): void;
  recovery(): void;
  milestone(position: number): void;
}

const defaultCues: SessionCues = {
  alert: playAlertCue,
  recovery: playRecoveryCue,
  milestone: playMilestoneChime,
};

/** The too-loud average: one per process, like the zone classifier it sits beside. */
export const tooLoudAverage = new MovingAverage(AVERAGE_WINDOW);

const emptyZoneTime = (): ZoneTime => ({ SILENT: 0, QUIET: 0, GOOD: 0, LOUD: 0, TOO_LOUD: 0 });
const emptyHistory = (): number[] => new Array<number>(HISTORY_LENGTH).fill(0);

/** The minute list with one more second for `zone`, the second after `countedSeconds`; a new list. */
function creditMinute(minutes: readonly ZoneMinute[], countedSeconds: number, zone: ZoneName): readonly ZoneMinute[] {
  const slot = ZONE_NAMES.indexOf(zone);
  const minute = Math.floor(countedSeconds / 60);
  const next = minutes.slice();
  while (next.length <= minute) next.push([0, 0, 0, 0, 0]);
  if (slot >= 0) {
    const entry = next[minute].slice() as [number, number, number, number, number];
    entry[slot]++;
    next[minute] = entry;
  }
  return next;
}

/**
 * Shallow merge by spread instead of zustand's Object.assign: V8 turns an Object.assign copy of a
 * state this wide into a slow dictionary object, which cost ~15 µs on every frame's update.
 */
function spreadMerge<T extends object>(config: StateCreator<T>): StateCreator<T> {
  return (set, get, api) => {
    const merge = ((partial: Partial<T> | ((state: T) => Partial<T>)) => {
      const changes = typeof partial === 'function' ? partial(get()) : partial;
      set({ ...get(), ...changes }, true);
    }) as StoreApi<T>['setState'];
    api.setState = merge;
    return config(merge, get, api);
  };
}

/**
 * Builds a store with the start-up values. The application uses the one `sessionStore` below;
 * tests build fresh ones (after resetting the shared classifier and average) with counting cues.
 */
export function createSessionStore(cues: SessionCues = defaultCues): StoreApi<SessionStore> {
  return createStore<SessionStore>()(
    spreadMerge((set, get) => ({
      level: 0,
      zone: classifyZone(0),
      history: emptyHistory(),
      isActive: false,
      isPaused: false,
      alertTier: 0,
      effectiveTier: 0,
      tooLoudSince: 0,
      cooldownUntil: 0,
      isCoolingDown: false,
      streakSeconds: 0,
      bestStreak: 0,
      peakLevel: 0,
      tooLoudCount: 0,
      sessionSeconds: 0,
      zoneTime: emptyZoneTime(),
      zoneMinutes: [],
      showMicroRest: false,
      lastMicroRestAt: 0,
      threshold: 70,
      isMiniMode: false,
      isCalibrated: false,
      selectedMic: SYSTEM_DEFAULT_MIC,
      soundAlerts: false,
      miniPosition: 'top-right',

      setLevel(level) {
        const zone = classifyZone(level);
        const s = get();
        const t = now();
        // Alerts follow the 30-level average, not the zone, so one loud syllable does not alert.
        const over = tooLoudAverage.push(level) > s.threshold;
        const entering = over && s.tooLoudSince === 0;
        const leaving = !over && s.tooLoudSince > 0;
        let since = 0;
        let tier = 0;
        if (over) {
          since = entering ? t : s.tooLoudSince;
          const elapsed = t - since;
          tier = elapsed >= TIER_3_AFTER_MS ? 3 : elapsed >= TIER_2_AFTER_MS ? 2 : 1;
        }
        const cooldownUntil = leaving ? t + COOLDOWN_MS : s.cooldownUntil;
        const cooling = cooldownUntil > t;
        if (s.soundAlerts) {
          if (entering) cues.alert();
          else if (leaving) cues.recovery();
        }
        const old = s.history;
        const history = new Array<number>(HISTORY_LENGTH);
        for (let i = 1; i < HISTORY_LENGTH; i++) history[i - 1] = old[i];
        history[HISTORY_LENGTH - 1] = level;
        set({
          level,
          zone,
          history,
          peakLevel: Math.max(s.peakLevel, level),
          tooLoudCount: entering ? s.tooLoudCount + 1 : s.tooLoudCount,
          alertTier: tier,
          effectiveTier: cooling ? 0 : tier,
          isCoolingDown: cooling,
          tooLoudSince: since,
          cooldownUntil,
        });
      },

      incrementSessionTime() {
        const s = get();
        const name = s.zone.name;
        const inRange = name === 'GOOD' || name === 'QUIET';
        const streak = inRange ? s.streakSeconds + 1 : 0;
        const seconds = s.sessionSeconds + 1;
        if (inRange) {
          const milestone = milestoneIndex(streak);
          if (milestone >= 0) cues.milestone(milestone);
        }
        const restDue = seconds - s.lastMicroRestAt >= MICRO_REST_INTERVAL_SECONDS;
        const zoneTime = { ...s.zoneTime, [name]: (s.zoneTime[name] ?? 0) + 1 };
        set({
          sessionSeconds: seconds,
          zoneTime,
          zoneMinutes: creditMinute(s.zoneMinutes, s.sessionSeconds, name),
          streakSeconds: streak,
          bestStreak: Math.max(s.bestStreak, streak),
          ...(restDue ? { showMicroRest: true, lastMicroRestAt: seconds } : {}),
        });
      },

      resetSession() {
        resetZoneClassifier();
        tooLoudAverage.reset();
        set({
          peakLevel: 0,
          tooLoudCount: 0,
          sessionSeconds: 0,
          zoneTime: emptyZoneTime(),
          zoneMinutes: [],
          history: emptyHistory(),
          alertTier: 0,
          effectiveTier: 0,
          isCoolingDown: false,
          tooLoudSince: 0,
          cooldownUntil: 0,
          streakSeconds: 0,
          bestStreak: 0,
          showMicroRest: false,
          lastMicroRestAt: 0,
        });
      },

      setActive: (isActive) => set({ isActive, isPaused: false }),
      setPaused: (isPaused) => set({ isPaused }),
      setThreshold(threshold) {
        setZoneThreshold(threshold);
        set({ threshold });
      },
      setMiniMode: (isMiniMode) => set({ isMiniMode }),
      toggleMiniMode: () => set({ isMiniMode: !get().isMiniMode }),
      setCalibrated: (isCalibrated) => set({ isCalibrated }),
      setSelectedMic: (selectedMic) => set({ selectedMic }),
      setSoundAlerts: (soundAlerts) => set({ soundAlerts }),
      setMiniPosition: (miniPosition) => set({ miniPosition }),
      dismissMicroRest: () => set({ showMicroRest: false }),
    })),
  );
}

/** The application's one session store. */
export const sessionStore: StoreApi<SessionStore> = createSessionStore();
