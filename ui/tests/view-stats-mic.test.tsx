// The statistics panel's formatting and streak cell, and the microphone selector's device list.

import { act, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionStore, useSession } from '../engine';
import { invokeCommand } from '../host/invokeCommand';
import { saveMicrophoneChoice } from '../host/settings';
import { MicSelector } from '../views/MicSelector';
import { SessionStatsPanel } from '../views/SessionStatsPanel';
import { resetSessionStore, update } from './viewStore';

vi.mock('../host/invokeCommand', () => ({ invokeCommand: vi.fn(async () => null) }));

beforeEach(resetSessionStore);

/** The selector as the main view wires it: the store's choice, saved with every setting. */
function StoreMicSelector() {
  const selectedMic = useSession((st) => st.selectedMic);
  return <MicSelector selectedId={selectedMic} onSelect={saveMicrophoneChoice} />;
}

describe('SessionStatsPanel', () => {
  const cells = (container: Element) =>
    [...container.querySelectorAll('.stat')].map((cell) => {
      const [value, label] = cell.children;
      return [value.textContent, value.getAttribute('class'), label.textContent];
    });

  it.each([
    [125, '02:05'],
    [3725, '62:05'],
    [59, '00:59'],
    [6000, '100:00'],
  ])('reads %i session seconds as %s', (seconds, text) => {
    update(() => sessionStore.setState({ sessionSeconds: seconds }));
    const view = render(<SessionStatsPanel />);
    expect(cells(view.container)[0]).toEqual([text, 'value', 'Session']);
  });

  it('shows the peak and the too-loud count in red', () => {
    update(() => sessionStore.setState({ peakLevel: 87, tooLoudCount: 3 }));
    const view = render(<SessionStatsPanel />);
    expect(cells(view.container).slice(1, 3)).toEqual([
      ['87', 'value', 'Peak'],
      ['3', 'value loud', 'Too Loud'],
    ]);
  });

  it.each([
    { streak: 0, best: 0, cell: ['00:00', 'value streakDim', 'Best Streak'] },
    { streak: 45, best: 45, cell: ['00:45', 'value streak', 'Streak'] },
    { streak: 10, best: 75, cell: ['01:15', 'value streakDim', 'Best Streak'] },
    { streak: 0, best: 75, cell: ['01:15', 'value streakDim', 'Best Streak'] },
  ])('streak $streak with best $best', ({ streak, best, cell }) => {
    update(() => sessionStore.setState({ streakSeconds: streak, bestStreak: best }));
    const view = render(<SessionStatsPanel />);
    expect(cells(view.container)[3]).toEqual(cell);
  });

  it('turns green with the first good second and follows the tick', () => {
    const view = render(<SessionStatsPanel />);
    update((st) => {
      st.setLevel(50); // GOOD at limit 70
      st.incrementSessionTime();
    });
    expect(cells(view.container)[3]).toEqual(['00:01', 'value streak', 'Streak']);
    expect(cells(view.container)[0][0]).toBe('00:01');
  });
});

type Device = { kind: MediaDeviceKind; deviceId: string; label: string };

/** A stand-in for the platform's media devices whose answers each test sets. */
class FakeMediaDevices extends EventTarget {
  devices: Device[] = [];
  labelsAfterAccess: Device[] | undefined;
  refuse = false;
  tracks: { stop: ReturnType<typeof vi.fn> }[] = [];
  enumerateDevices = vi.fn(async () => this.devices as unknown as MediaDeviceInfo[]);
  getUserMedia = vi.fn(async () => {
    if (this.refuse) throw new DOMException('denied', 'NotAllowedError');
    if (this.labelsAfterAccess) this.devices = this.labelsAfterAccess;
    this.tracks = [{ stop: vi.fn() }];
    return { getTracks: () => this.tracks } as unknown as MediaStream;
  });
}

const input = (deviceId: string, label = ''): Device => ({ kind: 'audioinput', deviceId, label });

describe('MicSelector', () => {
  let media: FakeMediaDevices;
  beforeEach(() => {
    media = new FakeMediaDevices();
    Object.defineProperty(navigator, 'mediaDevices', { value: media, configurable: true });
  });
  afterEach(() => {
    Reflect.deleteProperty(navigator, 'mediaDevices');
    localStorage.clear();
  });

  const options = (container: Element) =>
    [...container.querySelectorAll('option')].map((o) => [o.value, o.textContent]);

  it('lists labelled audio inputs without asking for access', async () => {
    media.devices = [
      input('a', 'Headset'),
      { kind: 'videoinput', deviceId: 'cam', label: 'Cam' },
      input('b', 'Desk mic'),
    ];
    const view = render(<MicSelector selectedId="b" onSelect={() => {}} />);
    await waitFor(() =>
      expect(options(view.container)).toEqual([
        ['a', 'Headset'],
        ['b', 'Desk mic'],
      ]),
    );
    expect(media.getUserMedia).not.toHaveBeenCalled();
    expect(view.container.querySelector('label')!.textContent).toBe('Mic:');
    expect(view.container.querySelector('select')!.value).toBe('b');
  });

  it('asks for access once when labels are missing, closes the stream and lists again', async () => {
    media.devices = [input('a'), input('b')];
    media.labelsAfterAccess = [input('a', 'Headset'), input('b', 'Desk mic')];
    const view = render(<MicSelector selectedId="default" onSelect={() => {}} />);
    await waitFor(() =>
      expect(options(view.container)).toEqual([
        ['a', 'Headset'],
        ['b', 'Desk mic'],
      ]),
    );
    expect(media.getUserMedia).toHaveBeenCalledTimes(1);
    expect(media.getUserMedia).toHaveBeenCalledWith({ audio: true });
    expect(media.tracks[0].stop).toHaveBeenCalled();
  });

  it('stays hidden when access is refused, then lists fallback names on a device change', async () => {
    media.devices = [input('a'), { kind: 'audiooutput', deviceId: 'spk', label: '' }, input('b')];
    media.refuse = true;
    const view = render(<MicSelector selectedId="default" onSelect={() => {}} />);
    await waitFor(() => expect(media.getUserMedia).toHaveBeenCalled());
    await act(async () => {});
    expect(view.container.innerHTML).toBe('');
    await act(async () => {
      media.dispatchEvent(new Event('devicechange'));
    });
    await waitFor(() =>
      expect(options(view.container)).toEqual([
        ['a', 'Microphone 1'],
        ['b', 'Microphone 2'],
      ]),
    );
  });

  it('shows nothing with a single microphone, and appears when a second one is plugged in', async () => {
    media.devices = [input('a', 'Headset')];
    const view = render(<MicSelector selectedId="default" onSelect={() => {}} />);
    await waitFor(() => expect(media.enumerateDevices).toHaveBeenCalled());
    await act(async () => {});
    expect(view.container.innerHTML).toBe('');
    media.devices = [input('a', 'Headset'), input('b', 'USB')];
    await act(async () => {
      media.dispatchEvent(new Event('devicechange'));
    });
    await waitFor(() => expect(options(view.container)).toHaveLength(2));
  });

  it('lists a microphone the platform did not announce within a few seconds, and stops reading when removed', async () => {
    media.devices = [input('a', 'Headset'), input('b', 'Desk mic')];
    const view = render(<MicSelector selectedId="a" onSelect={() => {}} />);
    await waitFor(() => expect(options(view.container)).toHaveLength(2));
    media.devices = [...media.devices, input('c', 'Bluetooth headset')];
    await waitFor(() => expect(options(view.container)).toHaveLength(3), { timeout: 5000 });
    view.unmount();
    const reads = media.enumerateDevices.mock.calls.length;
    await new Promise((r) => setTimeout(r, 2500));
    expect(media.enumerateDevices.mock.calls.length).toBe(reads);
  });

  it('keeps the newest listing when an older one answers after it', async () => {
    media.devices = [input('a', 'Headset'), input('b', 'Desk mic')];
    const view = render(<MicSelector selectedId="a" onSelect={() => {}} />);
    await waitFor(() => expect(options(view.container)).toHaveLength(2));
    let answerOld: (d: Device[]) => void = () => undefined;
    media.enumerateDevices.mockImplementationOnce(
      () => new Promise((resolve) => (answerOld = resolve as typeof answerOld)) as Promise<MediaDeviceInfo[]>,
    );
    const before = [...media.devices];
    media.dispatchEvent(new Event('devicechange'));
    media.devices = [...before, input('c', 'USB')];
    await act(async () => {
      media.dispatchEvent(new Event('devicechange'));
    });
    await waitFor(() => expect(options(view.container)).toHaveLength(3));
    await act(async () => answerOld(before));
    expect(options(view.container)).toHaveLength(3);
  });

  it('shows the first entry for an unknown id and reports only what the user picks', async () => {
    media.devices = [input('a', 'Headset'), input('b', 'Desk mic')];
    const onSelect = vi.fn();
    const view = render(<MicSelector selectedId="default" onSelect={onSelect} disabled />);
    await waitFor(() => expect(options(view.container)).toHaveLength(2));
    const select = view.container.querySelector('select')!;
    expect([select.value, select.disabled]).toEqual(['a', true]);
    expect(onSelect).not.toHaveBeenCalled();
    select.value = 'b';
    fireEvent.change(select);
    expect(onSelect).toHaveBeenCalledWith('b');
  });

  it('finds the chosen microphone again under the new id the platform gives it at the next start', async () => {
    media.devices = [input('a', 'Headset'), input('b', 'Desk mic')];
    const first = render(<MicSelector selectedId="a" onSelect={() => {}} />);
    await waitFor(() => expect(options(first.container)).toHaveLength(2));
    const select = first.container.querySelector('select')!;
    select.value = 'b';
    fireEvent.change(select);
    first.unmount();

    media.devices = [input('a2', 'Headset'), input('b2', 'Desk mic')];
    const onSelect = vi.fn();
    render(<MicSelector selectedId="b" onSelect={onSelect} />);
    await waitFor(() => expect(onSelect).toHaveBeenCalledWith('b2'));
    expect(onSelect).toHaveBeenCalledOnce();
  });

  it('closes a stream that arrives after it was removed and stops listening', async () => {
    media.devices = [input('a'), input('b')];
    let grant: (stream: MediaStream) => void = () => {};
    const stop = vi.fn();
    media.getUserMedia.mockImplementationOnce(() => new Promise((resolve) => (grant = resolve)));
    const view = render(<MicSelector selectedId="default" onSelect={() => {}} />);
    await waitFor(() => expect(media.getUserMedia).toHaveBeenCalled());
    view.unmount();
    await act(async () => grant({ getTracks: () => [{ stop }] } as unknown as MediaStream));
    expect(stop).toHaveBeenCalled();
    expect(media.enumerateDevices).toHaveBeenCalledTimes(1);
    media.dispatchEvent(new Event('devicechange'));
    expect(media.enumerateDevices).toHaveBeenCalledTimes(1);
  });

  it('saves the choice with the complete settings in the main view', async () => {
    media.devices = [input('a', 'Headset'), input('b', 'Desk mic')];
    update((st) => st.setThreshold(62));
    const view = render(<StoreMicSelector />);
    await waitFor(() => expect(options(view.container)).toHaveLength(2));
    const select = view.container.querySelector('select')!;
    select.value = 'b';
    fireEvent.change(select);
    expect(sessionStore.getState().selectedMic).toBe('b');
    expect(invokeCommand).toHaveBeenCalledWith('save_config', {
      config: {
        threshold: 62,
        selected_mic: 'b',
        mini_mode_default: false,
        sound_alerts: false,
        mini_position: 'top-right',
      },
    });
    await waitFor(() => expect(select.value).toBe('b'));
  });
});
