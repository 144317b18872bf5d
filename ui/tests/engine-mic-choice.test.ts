// The chosen microphone found again by its name when the platform lists it under a new id.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { MIC_CHOICE_KEY, openCapture, rememberMicChoice, renamedMicId } from '../engine';

const inputs = [
  { deviceId: 'n1', label: 'Headset' },
  { deviceId: 'n2', label: 'Desk mic' },
];

afterEach(() => {
  localStorage.clear();
  vi.unstubAllGlobals();
});

describe('renamedMicId', () => {
  it.each([
    ['the chosen device under its new id', 'old', ['old', 'Desk mic'], 'n2'],
    ['nothing for the default input', 'default', ['default', 'Desk mic'], undefined],
    ['nothing for an id that is listed', 'n1', ['n1', 'Desk mic'], undefined],
    ['nothing when another device was remembered', 'old', ['other', 'Desk mic'], undefined],
    ['nothing when no device has the name any more', 'old', ['old', 'USB mic'], undefined],
    ['nothing when nothing was remembered', 'old', null, undefined],
  ] as const)('%s', (_, saved, remembered, expected) => {
    if (remembered) rememberMicChoice(remembered[0], remembered[1]);
    expect(renamedMicId(saved, inputs)).toBe(expected);
  });

  it('remembers the new id, and ignores a damaged record', () => {
    rememberMicChoice('old', 'Desk mic');
    renamedMicId('old', inputs);
    expect(JSON.parse(localStorage.getItem(MIC_CHOICE_KEY)!)).toEqual({ deviceId: 'n2', label: 'Desk mic' });
    localStorage.setItem(MIC_CHOICE_KEY, '{"deviceId": 3');
    expect(renamedMicId('n9', inputs)).toBeUndefined();
  });
});

describe('openCapture', () => {
  it('opens the remembered device under its new id when the saved id is unknown', async () => {
    const stream = {} as MediaStream;
    const notFound = new DOMException('no device', 'OverconstrainedError');
    const getUserMedia = vi.fn(async (c: MediaStreamConstraints) => {
      if ((c.audio as MediaTrackConstraints).deviceId) {
        const { exact } = (c.audio as { deviceId: { exact: string } }).deviceId;
        if (exact !== 'n2') throw notFound;
      }
      return stream;
    });
    const enumerateDevices = async () => inputs.map((d) => ({ ...d, kind: 'audioinput' }));
    vi.stubGlobal('navigator', { mediaDevices: { getUserMedia, enumerateDevices } });
    await expect(openCapture('old')).rejects.toBe(notFound);
    rememberMicChoice('old', 'Desk mic');
    await expect(openCapture('old')).resolves.toBe(stream);
    expect(getUserMedia).toHaveBeenLastCalledWith({
      audio: { deviceId: { exact: 'n2' }, autoGainControl: false },
      video: false,
    });
  });
});
