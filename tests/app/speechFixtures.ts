// Speech recordings for the sound-server tests, made at test time with espeak-ng and sox: one voice at
// several gains, 0 dB being the recording normalised to a peak of -1 dBFS.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

export const STEP_SECONDS = 10;
export const STEP_GAINS = [-30, -20, -10, 0] as const;

const TEXT =
  'Keep your voice down while you play. The quick brown fox jumps over the lazy dog, and every team ' +
  'mate can hear you clearly. Nobody likes a shouting player, so check the meter now and then.';

function sox(...args: string[]): void {
  execFileSync('sox', args, { stdio: ['ignore', 'ignore', 'pipe'] });
}

export interface SpeechFixtures {
  /** The four gains of STEP_GAINS one after another, STEP_SECONDS each. */
  stepped: string;
  /** STEP_SECONDS of speech at a gain of STEP_GAINS, by gain. */
  atGain: Record<number, string>;
  /**
   * The same words raised as a shouting voice is: compressed, so its quiet parts come up to its peaks.
   * Plain speech at 0 dB reads at most about 40, the calibration's lowest suggestion.
   */
  shout: string;
}

/** Writes the recordings into `dir` (48 kHz mono 16-bit) and returns their paths. */
export function makeSpeechFixtures(dir: string): SpeechFixtures {
  mkdirSync(dir, { recursive: true });
  const f = (name: string) => join(dir, name);
  execFileSync('espeak-ng', ['-s', '150', '-w', f('raw.wav'), TEXT], { stdio: ['ignore', 'ignore', 'pipe'] });
  // Long enough for one step, then cut to exactly that, so every step holds the same words.
  sox(
    f('raw.wav'),
    '-r',
    '48000',
    '-c',
    '1',
    '-b',
    '16',
    f('speech.wav'),
    'gain',
    '-n',
    '-1',
    'repeat',
    '2',
    'trim',
    '0',
    String(STEP_SECONDS),
  );
  const atGain: Record<number, string> = {};
  for (const gain of STEP_GAINS) {
    atGain[gain] = f(`speech${gain}.wav`);
    sox(f('speech.wav'), atGain[gain], 'gain', String(gain));
  }
  sox(...STEP_GAINS.map((g) => atGain[g]), f('stepped.wav'));
  sox(f('speech.wav'), f('shout.wav'), 'compand', '0.005,0.1', '-70,-70,-40,-10,0,-1', '-3', 'gain', '-n', '-1');
  return { stepped: f('stepped.wav'), atGain, shout: f('shout.wav') };
}
