// The micro-rest banner on its own and where the shell shows it.
import { act, cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionStore, type SessionStore } from '../engine';
import { MicroRestBanner } from '../flows/MicroRestBanner';
import { type CaptureSessionControl } from '../shell/useSessionControls';
import { AppShell } from '../shell/AppShell';
import { resetSessionStore } from './viewStore';

vi.mock('../host/invokeCommand', () => ({ invokeCommand: vi.fn(async () => undefined) }));
vi.mock('../host/updates', () => ({
  checkForUpdate: async () => ({ available: false }),
  installUpdate: async () => {},
  checkRolledBack: async () => undefined,
}));

const meter: CaptureSessionControl = { start: async () => {}, stop: () => {}, pause: () => {}, resume: () => {} };
const q = (selector: string) => document.querySelector(selector);

beforeEach(resetSessionStore);
afterEach(() => {
  cleanup();
  resetSessionStore();
});

describe('MicroRestBanner', () => {
  it('shows the clock, the title and text, and calls the dismiss action on "Got it"', () => {
    const dismiss = vi.fn();
    render(<MicroRestBanner onDismiss={dismiss} />);
    expect(q('.iconWrap path')!.getAttribute('d')).toBe('M10 5v5l3 3');
    expect(q('.iconWrap circle')!.getAttribute('r')).toBe('9');
    expect([q('.title')!.textContent, q('.text')!.textContent]).toEqual([
      'Vocal Rest',
      'Take 30 seconds — relax your throat, breathe slowly',
    ]);
    fireEvent.click(q('.dismiss')!);
    expect(q('.dismiss')!.textContent).toBe('Got it');
    expect(dismiss).toHaveBeenCalledOnce();
  });
});

describe('the shell and the reminder', () => {
  const base = { isCalibrated: true, isActive: true, isPaused: false, isMiniMode: false, showMicroRest: true };

  it.each<{ name: string; state: Partial<SessionStore>; shown: boolean }>([
    { name: 'running with the flag', state: base, shown: true },
    { name: 'paused with the flag', state: { ...base, isPaused: true }, shown: true },
    { name: 'stopped with the flag', state: { ...base, isActive: false }, shown: false },
    { name: 'in mini mode with the flag', state: { ...base, isMiniMode: true }, shown: false },
    { name: 'running without the flag', state: { ...base, showMicroRest: false }, shown: false },
  ])('$name → shown $shown', ({ state, shown }) => {
    act(() => sessionStore.setState(state));
    render(<AppShell session={meter} />);
    expect(q('.banner') !== null).toBe(shown);
    // Only "Got it" clears the flag.
    expect(sessionStore.getState().showMicroRest).toBe(state.showMicroRest);
  });

  it('clears the flag and removes the banner on "Got it"', () => {
    act(() => sessionStore.setState(base));
    render(<AppShell session={meter} />);
    fireEvent.click(q('.banner button')!);
    expect(sessionStore.getState().showMicroRest).toBe(false);
    expect(q('.banner')).toBeNull();
  });
});
