// The statistics panel's formatting and streak cell, the microphone selector's device list, and an
// earlier version's microphone choice taken over at start-up.

import { act, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MIC_CHOICE_KEY, sessionStore, useSession } from '../engine';
import { invokeCommand } from '../host/invokeCommand';
import { saveMicrophoneChoice } from '../shell/settings';
import { takeOverOldMicChoice } from '../shell/oldMicChoice';
import { MicSelector } from '../views/MicSelector';
import { SessionStatsPanel } from '../views/SessionStatsPanel';
import { installFakeHost, source, type FakeHost } from './fakeHost';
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

describe('MicSelector', () => {
  let host: FakeHost;
  beforeEach(() => {
    host = installFakeHost();
  });
  afterEach(() => localStorage.clear());

  const options = (container: Element) =>
    [...container.querySelectorAll('option')].map((o) => [o.value, o.textContent]);
  const twoInputs = () => [source('alsa.headset', 'Headset'), source('alsa.desk', 'Desk mic', true)];

  it("lists the host's inputs after the system default, named by the default's description", async () => {
    host.sources = twoInputs();
    const view = render(<MicSelector selectedId="alsa.desk" onSelect={() => {}} />);
    await waitFor(() =>
      expect(options(view.container)).toEqual([
        ['default', 'System default (Desk mic)'],
        ['alsa.headset', 'Headset'],
        ['alsa.desk', 'Desk mic'],
      ]),
    );
    expect(view.container.querySelector('label')!.textContent).toBe('Mic:');
    expect(view.container.querySelector('select')!.value).toBe('alsa.desk');
    expect(host.names()).toEqual(['watch_microphones']);
  });

  it('shows nothing with a single microphone, and follows the host as inputs come and go', async () => {
    host.sources = [source('alsa.headset', 'Headset', true)];
    const view = render(<MicSelector selectedId="default" onSelect={() => {}} />);
    await waitFor(() => expect(host.names()).toContain('watch_microphones'));
    await act(async () => {});
    expect(view.container.innerHTML).toBe('');
    await act(async () => host.setSources([...host.sources, source('usb', '')]));
    expect(options(view.container)).toEqual([
      ['default', 'System default (Headset)'],
      ['alsa.headset', 'Headset'],
      ['usb', 'Microphone 2'],
    ]);
    await act(async () => host.setSources([source('usb', '', true)]));
    expect(view.container.innerHTML).toBe('');
  });

  it('keeps a line of its own for a saved input that is not plugged in, and reports only what the user picks', async () => {
    host.sources = twoInputs();
    const onSelect = vi.fn();
    const view = render(<MicSelector selectedId="alsa.usb" onSelect={onSelect} disabled />);
    await waitFor(() => expect(options(view.container)).toHaveLength(4));
    const select = view.container.querySelector('select')!;
    expect(options(view.container)[3]).toEqual(['alsa.usb', 'Chosen microphone (not found)']);
    expect([select.value, select.disabled]).toEqual(['alsa.usb', true]);
    expect(onSelect).not.toHaveBeenCalled();
    select.value = 'alsa.headset';
    fireEvent.change(select);
    expect(onSelect).toHaveBeenCalledWith('alsa.headset');
  });

  it.each([
    ['the chosen input is missing', 'alsa.usb', false, [['alsa.usb', 'Chosen microphone (not found)']]],
    ['the microphone failed', 'default', true, []],
  ] as const)('shows with one input, or none, when %s', async (_, chosen, failed, extra) => {
    host.sources = [source('alsa.desk', 'Desk mic', true)];
    const view = render(<MicSelector selectedId={chosen} onSelect={() => {}} failed={failed} />);
    await waitFor(() =>
      expect(options(view.container)).toEqual([
        ['default', 'System default (Desk mic)'],
        ['alsa.desk', 'Desk mic'],
        ...extra,
      ]),
    );
    await act(async () => host.setSources([]));
    expect(options(view.container)).toEqual([['default', 'System default (no microphone)'], ...extra]);
  });

  it('saves the choice with the complete settings in the main view', async () => {
    host.sources = twoInputs();
    update((st) => st.setThreshold(62));
    const view = render(<StoreMicSelector />);
    await waitFor(() => expect(options(view.container)).toHaveLength(3));
    const select = view.container.querySelector('select')!;
    select.value = 'alsa.headset';
    fireEvent.change(select);
    expect(sessionStore.getState().selectedMic).toBe('alsa.headset');
    expect(invokeCommand).toHaveBeenCalledWith('save_config', {
      config: {
        threshold: 62,
        selected_mic: 'alsa.headset',
        mini_mode_default: false,
        sound_alerts: false,
        mini_position: 'top-right',
      },
    });
    await waitFor(() => expect(select.value).toBe('alsa.headset'));
  });
});

describe('a choice saved by the web engine of an earlier version, taken over at start-up', () => {
  const OLD = 'c3'.repeat(32);
  let host: FakeHost;
  let stop: () => void = () => undefined;
  beforeEach(() => {
    host = installFakeHost();
    host.sources = [source('alsa.headset', 'Headset'), source('alsa.desk', 'Desk mic', true)];
    vi.mocked(invokeCommand).mockClear();
  });
  afterEach(() => {
    stop();
    localStorage.clear();
  });

  /** The old choice in the store as the settings file gave it, with the name that version kept beside it. */
  function startWith(savedId: string, label: string): Element {
    localStorage.setItem(MIC_CHOICE_KEY, JSON.stringify({ deviceId: OLD, label }));
    update((st) => st.setSelectedMic(savedId));
    const view = render(<StoreMicSelector />);
    stop = takeOverOldMicChoice();
    return view.container;
  }
  const chosen = (container: Element) => container.querySelector('select')?.value;
  const savedChoices = () =>
    vi
      .mocked(invokeCommand)
      .mock.calls.filter(([name]) => name === 'save_config')
      .map(([, args]) => (args as { config: { selected_mic: string } }).config.selected_mic);
  const oldRecord = () => localStorage.getItem(MIC_CHOICE_KEY);

  it('finds it again by its saved name, saves the new id once and removes the old record', async () => {
    const view = startWith(OLD, 'Desk mic');
    await waitFor(() => expect(chosen(view)).toBe('alsa.desk'));
    await act(async () => host.setSources([...host.sources]));
    expect(savedChoices()).toEqual(['alsa.desk']);
    expect(oldRecord()).toBeNull();
  });

  it('keeps it, shown as not found, while its device is unplugged, and takes it once it is back', async () => {
    const view = startWith(OLD, 'USB mic');
    await waitFor(() =>
      expect([...view.querySelectorAll('option')].at(-1)?.textContent).toBe('Chosen microphone (not found)'),
    );
    expect([chosen(view), savedChoices(), oldRecord()]).toEqual([OLD, [], expect.any(String)]);
    await act(async () => host.setSources([...host.sources, source('alsa.usb', 'USB mic')]));
    await waitFor(() => expect(chosen(view)).toBe('alsa.usb'));
    expect(savedChoices()).toEqual(['alsa.usb']);
    expect(oldRecord()).toBeNull();
  });

  it('gives way to an input the user picks while it waits', async () => {
    const view = startWith(OLD, 'USB mic');
    await waitFor(() => expect(chosen(view)).toBe(OLD));
    fireEvent.change(view.querySelector('select')!, { target: { value: 'alsa.headset' } });
    await act(async () => host.setSources([...host.sources, source('alsa.usb', 'USB mic')]));
    expect(sessionStore.getState().selectedMic).toBe('alsa.headset');
    expect(savedChoices()).toEqual(['alsa.headset']);
    expect(oldRecord()).toBeNull();
  });

  it.each(['default', 'alsa.desk'])('forgets the old record at once when the file chose %j', async (savedId) => {
    const view = startWith(savedId, 'Desk mic');
    expect(oldRecord()).toBeNull();
    await waitFor(() => expect(chosen(view)).toBe(savedId));
    expect(savedChoices()).toEqual([]);
  });
});
