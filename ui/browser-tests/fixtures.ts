// Makes the fake microphone's WAV files at test time with espeak-ng and sox (48 kHz mono 16-bit).
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

export interface AudioFixtures {
  silence: string;
  speech: string;
  speech10: string;
  speech20: string;
  loud: string;
  /** Two seconds of silence, then four of `loud`: a sudden loud step. */
  silenceThenLoud: string;
}

const FORMAT = ['-r', '48000', '-c', '1', '-b', '16', '-e', 'signed-integer'];
const SENTENCE =
  'Keep your voice down while you play. The quick brown fox jumps over the lazy dog, ' +
  'and every team mate can hear you clearly.';

function sox(...args: string[]): void {
  execFileSync('sox', args, { stdio: ['ignore', 'ignore', 'pipe'] });
}

/** Writes the fixtures into `dir` and returns their paths. */
export function makeAudioFixtures(dir: string): AudioFixtures {
  mkdirSync(dir, { recursive: true });
  const f = (name: string): string => join(dir, name);
  const raw = f('speech-raw.wav');
  execFileSync('espeak-ng', ['-s', '160', '-w', raw, SENTENCE], { stdio: ['ignore', 'ignore', 'pipe'] });
  // Quiet speech (peak -55 dBFS) and 10 and 20 dB more: three steps well inside the level's range.
  sox(raw, ...FORMAT, f('speech.wav'), 'gain', '-n', '-55');
  sox(f('speech.wav'), f('speech10.wav'), 'gain', '10');
  sox(f('speech.wav'), f('speech20.wav'), 'gain', '20');
  sox('-n', ...FORMAT, f('silence.wav'), 'trim', '0', '3');
  // Loud and broadband without pauses: white noise swelling three times a second, so the capture's
  // noise suppression keeps passing it and the 30-frame average never dips.
  const swell = ['synth', '6', 'sine', 'amod', '3', '80'];
  sox('-n', ...FORMAT, f('loud.wav'), 'synth', '6', 'whitenoise', ...swell, 'gain', '-n', '-3');
  sox('-n', ...FORMAT, f('silence2.wav'), 'trim', '0', '2');
  sox(f('silence2.wav'), f('loud.wav'), f('silenceThenLoud.wav'), 'trim', '0', '6');
  return {
    silenceThenLoud: f('silenceThenLoud.wav'),
    silence: f('silence.wav'),
    speech: f('speech.wav'),
    speech10: f('speech10.wav'),
    speech20: f('speech20.wav'),
    loud: f('loud.wav'),
  };
}
