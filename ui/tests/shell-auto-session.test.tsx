// Sessions that follow other apps' use of the microphone: the delay, the grace period, sessions started by
// hand, and an app whose session the user stopped.
import { act, cleanup, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { autoStartedWith, sessionStore, setAutoSessionOn } from '../engine';
import type { MicUseEvents } from '../host/micUse';
import { AUTO_START_DELAY_MS, AUTO_STOP_GRACE_MS, useAutoSession } from '../shell/useAutoSession';

const host = vi.hoisted(() => ({ events: null as MicUseEvents | null, watching: 0 }));
vi.mock('../host/micUse', () => ({
  watchMicUse: (events: MicUseEvents) => {
    host.events = events;
    host.watching++;
    return () => {
      host.watching--;
      host.events = null;
    };
  },
}));

const store = () => sessionStore.getState();
const actions = {
  startCapture: vi.fn(async () => store().setActive(true)),
  stopSession: vi.fn(() => store().setActive(false)),
};

function Shell({ calibrated = true }: { calibrated?: boolean }) {
  useAutoSession(actions, calibrated);
  return null;
}

const initial = sessionStore.getState();
beforeEach(() => {
  vi.useFakeTimers();
  sessionStore.setState(initial, true);
  actions.startCapture.mockClear();
  actions.stopSession.mockClear();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  setAutoSessionOn(false);
  vi.useRealTimers();
});

const advance = (ms: number) =>
  act(() => {
    vi.advanceTimersByTime(ms);
  });
const started = (id: number, name: string) => act(() => host.events!.started(id, name));
const stopped = (id: number) => act(() => host.events!.stopped(id));

describe('useAutoSession', () => {
  it('watches only while switched on and the wizard is done', () => {
    const view = render(<Shell />);
    expect(host.watching).toBe(0);
    act(() => setAutoSessionOn(true));
    expect(host.watching).toBe(1);
    view.rerender(<Shell calibrated={false} />);
    expect(host.watching).toBe(0);
  });

  it('starts a second after an app records, ignores one that stops at once, and ends after the grace', async () => {
    setAutoSessionOn(true);
    render(<Shell />);
    started(1, 'Probe');
    advance(AUTO_START_DELAY_MS / 2);
    stopped(1);
    advance(AUTO_START_DELAY_MS);
    expect(actions.startCapture).not.toHaveBeenCalled();

    started(2, 'Discord');
    await act(async () => {
      vi.advanceTimersByTime(AUTO_START_DELAY_MS);
    });
    expect([actions.startCapture.mock.calls.length, autoStartedWith()]).toEqual([1, 'Discord']);
    stopped(2);
    advance(AUTO_STOP_GRACE_MS - 1000);
    // A reconnect within the grace keeps the one session.
    started(3, 'Discord');
    stopped(3);
    advance(AUTO_STOP_GRACE_MS - 1000);
    expect(actions.stopSession).not.toHaveBeenCalled();
    advance(1000);
    expect(actions.stopSession).toHaveBeenCalledOnce();
    expect(autoStartedWith()).toBeNull();
  });

  it('never ends a session started by hand, and starts none for an app whose session the user stopped', async () => {
    setAutoSessionOn(true);
    render(<Shell />);
    act(() => store().setActive(true));
    started(1, 'Discord');
    stopped(1);
    advance(AUTO_STOP_GRACE_MS * 2);
    expect([actions.startCapture.mock.calls.length, actions.stopSession.mock.calls.length]).toEqual([0, 0]);
    act(() => store().setActive(false));

    started(2, 'Discord');
    await act(async () => {
      vi.advanceTimersByTime(AUTO_START_DELAY_MS);
    });
    expect(actions.startCapture).toHaveBeenCalledOnce();
    // The user's Stop: the same stream starts nothing more while it lasts.
    act(() => store().setActive(false));
    advance(AUTO_START_DELAY_MS * 5);
    expect(actions.startCapture).toHaveBeenCalledOnce();
    // It stops and records again: a new session.
    stopped(2);
    started(4, 'Discord');
    await act(async () => {
      vi.advanceTimersByTime(AUTO_START_DELAY_MS);
    });
    expect(actions.startCapture).toHaveBeenCalledTimes(2);
  });
});
