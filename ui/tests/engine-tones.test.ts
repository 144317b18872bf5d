// Sound cues: the shared ten-second gate, milestone lookup and the notes each cue schedules.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installManualClock, setClock, type ManualClock } from '../engine/clock';
import {
  milestoneIndex,
  playAlertCue,
  playMilestoneChime,
  playRecoveryCue,
  playTone,
  resetToneGeneratorForTests,
  toneOutputContext,
  tryOpenCueGate,
} from '../engine/tones';

// happy-dom has no Web Audio; this records what a note asks of the graph.
interface Note {
  frequency: number;
  gain: number;
  endGain: number;
  duration: number;
  at: number;
}
let notes: Note[];
let contextsMade: number;
class RecordingAudioContext {
  currentTime = 0;
  destination = {};
  constructor() {
    contextsMade++;
  }
  createOscillator() {
    const note: Partial<Note> = { at: Date.now() };
    return {
      type: '',
      frequency: {
        set value(v: number) {
          note.frequency = v;
        },
      },
      connect: () => undefined,
      start: (t: number) => (note.duration = -t),
      stop: (t: number) => {
        note.duration = (note.duration ?? 0) + t;
        notes.push(note as Note);
      },
      note,
    };
  }
  createGain() {
    return {
      connect: () => undefined,
      gain: {
        setValueAtTime: (g: number) => (pending.gain = g),
        exponentialRampToValueAtTime: (g: number) => (pending.endGain = g),
      },
    };
  }
}
let pending: Partial<Note> = {};

let clock: ManualClock;
beforeEach(() => {
  notes = [];
  contextsMade = 0;
  pending = {};
  vi.useFakeTimers({ toFake: ['setTimeout', 'Date'] });
  vi.stubGlobal('AudioContext', RecordingAudioContext);
  resetToneGeneratorForTests();
  clock = installManualClock(1_700_000_000_000);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  setClock(null);
});

const played = () => notes.map((n) => [n.frequency, Math.round(n.duration * 1000)]);

describe('cue gate', () => {
  it('lets the very first cue through and then one per ten seconds, refused cues not counting', () => {
    const t = clock.now();
    const results: boolean[] = [];
    for (const at of [0, 3000, 5000, 9999, 10000, 19999, 20000]) {
      clock.set(t + at);
      results.push(tryOpenCueGate());
    }
    expect(results).toEqual([true, false, false, false, true, false, true]);
  });

  it('silences a recovery 3 s after the alert but not 10 s after', () => {
    const t = clock.now();
    playAlertCue();
    vi.advanceTimersByTime(200);
    clock.set(t + 3000);
    playRecoveryCue();
    vi.advanceTimersByTime(200);
    expect(played()).toEqual([
      [659.25, 150],
      [523.25, 180],
    ]);
    clock.set(t + 10000);
    playRecoveryCue();
    expect(played().slice(2)).toEqual([[523.25, 150]]);
    vi.advanceTimersByTime(119);
    expect(notes).toHaveLength(3);
    vi.advanceTimersByTime(1);
    expect(played().slice(2)).toEqual([
      [523.25, 150],
      [659.25, 200],
    ]);
  });
});

describe('milestones', () => {
  it.each([
    [30, 0],
    [60, 1],
    [120, 2],
    [300, 3],
    [31, -1],
    [59, -1],
    [600, -1],
    [0, -1],
  ])('milestoneIndex(%i) = %i', (s, i) => expect(milestoneIndex(s)).toBe(i));

  it('chimes position + 1 rising notes, ungated, 100 ms apart', () => {
    tryOpenCueGate(); // a cue just sounded: the chime must not care
    playMilestoneChime(3);
    vi.advanceTimersByTime(300);
    expect(played()).toEqual([
      [523.25, 150],
      [654.0625, 150],
      [784.875, 150],
      [1046.5, 200],
    ]);
    notes = [];
    playMilestoneChime(0);
    vi.advanceTimersByTime(1000);
    expect(played()).toEqual([[523.25, 150]]);
  });
});

describe('playTone', () => {
  it('ramps from the starting gain to 0.001 on one output context for the process', () => {
    playTone(440, 0.5, 0.06);
    playTone(440, 0.5, 0.06);
    expect(pending).toEqual({ gain: 0.06, endGain: 0.001 });
    expect(contextsMade).toBe(1);
    expect(toneOutputContext()).toBeInstanceOf(RecordingAudioContext);
  });

  it('stays silent without throwing when there is no audio output', () => {
    vi.stubGlobal('AudioContext', undefined);
    resetToneGeneratorForTests();
    expect(() => playAlertCue()).not.toThrow();
    vi.stubGlobal(
      'AudioContext',
      class {
        constructor() {
          throw new Error('no device');
        }
      },
    );
    expect(() => playTone(440, 0.1, 0.1)).not.toThrow();
  });
});
