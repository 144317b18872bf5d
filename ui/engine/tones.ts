// The program's only sounds: short sine notes for the alert, recovery and streak-milestone cues.
import { now } from './clock';

/** Alert and recovery cues pass at most once per this many milliseconds. */
export const CUE_GATE_MS = 10000;
export const CUE_GAIN = 0.06;
export const MILESTONE_GAIN = 0.08;
export const END_GAIN = 0.001;
export const SECOND_NOTE_DELAY_MS = 120;
export const MILESTONE_BASE_HZ = 523.25;
/** The alert and recovery cues' two notes: E5 and C5. */
export const CUE_HIGH_HZ = 659.25;
export const CUE_LOW_HZ = 523.25;
/** Streak lengths in seconds that chime. */
export const STREAK_MILESTONES: readonly number[] = [30, 60, 120, 300];

// One output graph for the process, separate from capture, created on the first note and kept:
// creating a context per note would stall the audio thread and leak under a restless voice.
let output: AudioContext | null = null;
let lastCueAt = 0;

function outputContext(): AudioContext | null {
  if (!output && typeof AudioContext === 'function') output = new AudioContext();
  return output;
}

/** The process's output context, if a note has been played yet. */
export function toneOutputContext(): AudioContext | null {
  return output;
}

/** Plays one sine note at once, fading exponentially to near silence over its duration. */
export function playTone(frequency: number, durationSeconds: number, gain: number): void {
  // A missing or broken audio output must never reach the store's level step that triggers cues.
  try {
    const ctx = outputContext();
    if (!ctx) return;
    const osc = ctx.createOscillator();
    const amp = ctx.createGain();
    osc.type = 'sine';
    osc.frequency.value = frequency;
    osc.connect(amp);
    amp.connect(ctx.destination);
    const t0 = ctx.currentTime;
    amp.gain.setValueAtTime(gain, t0);
    amp.gain.exponentialRampToValueAtTime(END_GAIN, t0 + durationSeconds);
    osc.start(t0);
    osc.stop(t0 + durationSeconds);
  } catch {
    // No sound is better than a broken meter.
  }
}

/** Lets a cue through when the last one that sounded is at least ten seconds old. */
export function tryOpenCueGate(): boolean {
  const t = now();
  if (t - lastCueAt < CUE_GATE_MS) return false;
  lastCueAt = t;
  return true;
}

/** Falling pair: the voice went above the limit. */
export function playAlertCue(): void {
  if (!tryOpenCueGate()) return;
  playTone(CUE_HIGH_HZ, 0.15, CUE_GAIN);
  setTimeout(() => playTone(CUE_LOW_HZ, 0.18, CUE_GAIN), SECOND_NOTE_DELAY_MS);
}

/** Rising pair: the voice came back below the limit. */
export function playRecoveryCue(): void {
  if (!tryOpenCueGate()) return;
  playTone(CUE_LOW_HZ, 0.15, CUE_GAIN);
  setTimeout(() => playTone(CUE_HIGH_HZ, 0.2, CUE_GAIN), SECOND_NOTE_DELAY_MS);
}

/** Position 0..3 of the milestone a streak has just reached exactly, or −1. */
export function milestoneIndex(streakSeconds: number): number {
  for (let i = STREAK_MILESTONES.length - 1; i >= 0; i--) {
    if (STREAK_MILESTONES[i] === streakSeconds) return i;
  }
  return -1;
}

const CHIME: readonly { delayMs: number; ratio: number; duration: number }[] = [
  { delayMs: 0, ratio: 1, duration: 0.15 },
  { delayMs: 100, ratio: 1.25, duration: 0.15 },
  { delayMs: 200, ratio: 1.5, duration: 0.15 },
  { delayMs: 300, ratio: 2, duration: 0.2 },
];

/** Rising chime of position + 1 notes; not gated, so a recent alert never hides a milestone. */
export function playMilestoneChime(position: number): void {
  for (let i = 0; i <= position && i < CHIME.length; i++) {
    const note = CHIME[i];
    const play = (): void => playTone(MILESTONE_BASE_HZ * note.ratio, note.duration, MILESTONE_GAIN);
    if (note.delayMs === 0) play();
    else setTimeout(play, note.delayMs);
  }
}

/** Forgets the gate and the output context; for tests only. */
export function resetToneGeneratorForTests(): void {
  lastCueAt = 0;
  output = null;
}
