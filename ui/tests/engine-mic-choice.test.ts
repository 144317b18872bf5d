// A saved microphone choice against the host's inputs: stable ids as they are, an earlier version's
// web-engine id found again by the name saved with it.
import { afterEach, describe, expect, it } from 'vitest';
import { hostMicId, MIC_CHOICE_KEY } from '../engine';

const inputs = [
  { id: 'alsa_input.headset', label: 'Headset' },
  { id: 'alsa_input.desk', label: 'Desk mic' },
];
const OLD = '0f'.repeat(32);

afterEach(() => localStorage.clear());

describe('hostMicId', () => {
  it.each([
    ['"default" as it is', 'default', null, 'default'],
    ['a listed id as it is', 'alsa_input.desk', null, 'alsa_input.desk'],
    ['an unlisted host id as it is, for capture to report it missing', 'alsa_input.usb', null, 'alsa_input.usb'],
    ['a web-engine id by its saved name', OLD, [OLD, 'Desk mic'], 'alsa_input.desk'],
    // Its device unplugged at this start: kept (and not found) until that device is seen again.
    ['a web-engine id whose name is not listed as itself', OLD, [OLD, 'USB mic'], OLD],
    ['a web-engine id saved with another device as the default', OLD, ['1a'.repeat(32), 'Desk mic'], 'default'],
    ['a web-engine id with nothing saved as the default', OLD, null, 'default'],
  ] as const)('takes %s', (_, saved, remembered, expected) => {
    if (remembered)
      localStorage.setItem(MIC_CHOICE_KEY, JSON.stringify({ deviceId: remembered[0], label: remembered[1] }));
    expect(hostMicId(saved, inputs)).toBe(expected);
  });

  it('reads a damaged record as nothing saved', () => {
    localStorage.setItem(MIC_CHOICE_KEY, '{"deviceId": 3');
    expect(hostMicId(OLD, inputs)).toBe('default');
  });
});
