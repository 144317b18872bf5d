// The limit slider writes the store on every step and the settings once, 500 ms after the last step.

import { fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionStore } from '../engine';
import { buildConfigRecord, scheduleSave } from '../shell/settings';
import { invokeCommand } from '../host/invokeCommand';
import { LimitSlider } from '../views/LimitSlider';
import { resetSessionStore, update } from './viewStore';

vi.mock('../host/invokeCommand', () => ({ invokeCommand: vi.fn(async () => null) }));
const invoke = vi.mocked(invokeCommand);

beforeEach(() => {
  resetSessionStore();
  invoke.mockClear();
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

function slide(input: HTMLInputElement, value: number) {
  input.value = String(value);
  fireEvent.input(input);
}

describe('LimitSlider', () => {
  it('shows the store limit in its label and position', () => {
    const view = render(<LimitSlider onLimitChange={scheduleSave} />);
    const input = view.container.querySelector('input')!;
    expect(view.container.textContent).toBe('Limit: 70');
    expect([input.type, input.min, input.max, input.step, input.value]).toEqual(['range', '0', '100', '1', '70']);
    update((st) => st.setThreshold(55));
    expect([view.container.textContent, input.value]).toEqual(['Limit: 55', '55']);
  });

  it('sends one complete save_config 500 ms after many moves', () => {
    update((st) => {
      st.setSoundAlerts(true);
      st.setMiniPosition('top-left');
      st.setSelectedMic('usb-mic');
    });
    const view = render(<LimitSlider onLimitChange={scheduleSave} />);
    const input = view.container.querySelector('input')!;
    for (let v = 69; v >= 40; v--) {
      vi.advanceTimersByTime(15);
      slide(input, v);
      expect(sessionStore.getState().threshold).toBe(v);
    }
    expect(invoke).not.toHaveBeenCalled();
    vi.advanceTimersByTime(499);
    expect(invoke).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith('save_config', {
      config: {
        threshold: 40,
        selected_mic: 'usb-mic',
        mini_mode_default: false,
        sound_alerts: true,
        mini_position: 'top-left',
      },
    });
    expect(view.container.textContent).toBe('Limit: 40');
  });

  it('still saves after the slider is gone, with the settings of that moment', () => {
    const view = render(<LimitSlider onLimitChange={scheduleSave} />);
    slide(view.container.querySelector('input')!, 65);
    view.unmount();
    update((st) => st.setMiniMode(true));
    vi.advanceTimersByTime(500);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke.mock.calls[0][1]).toMatchObject({ config: { threshold: 65, mini_mode_default: true } });
  });
});

describe('buildConfigRecord', () => {
  it('carries every setting the UI owns in the file order and never the window position', () => {
    const record = buildConfigRecord(sessionStore.getState());
    expect(Object.entries(record)).toEqual([
      ['threshold', 70],
      ['selected_mic', 'default'],
      ['mini_mode_default', false],
      ['sound_alerts', false],
      ['mini_position', 'top-right'],
    ]);
  });
});
