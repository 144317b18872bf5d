// The window's keys: runs the shell action a key press asks for, or hands the key to the overlay shown.
import { useEffect, useRef } from 'preact/hooks';
import {
  decideOverlayKey,
  decideShellKey,
  isFormControlTarget,
  type ShellKeyAction,
  type ShellKeyFlags,
  type ShellOverlay,
} from './shellKeys';

export type ClosableOverlay = Exclude<ShellOverlay, 'wizard' | null>;

export interface ShellKeyState extends ShellKeyFlags {
  /** While an overlay shows, the window's keys are its own. */
  overlay: ShellOverlay;
}

/**
 * Listens to the window's keys for the shell's lifetime. Keys act on the state of the latest render; the
 * actions and closers are the shell's stable operations.
 */
export function useShellKeys(
  state: ShellKeyState,
  actions: Record<ShellKeyAction, () => unknown>,
  closeOverlay: Record<ClosableOverlay, () => void>,
): void {
  const latest = useRef({ state, actions, closeOverlay });
  latest.current = { state, actions, closeOverlay };

  useEffect(() => {
    const onOverlayKey = (event: KeyboardEvent, shown: Exclude<ShellOverlay, null>) => {
      const cards = document.querySelectorAll('[aria-modal="true"]');
      const card = cards.length > 0 ? cards[cards.length - 1] : null;
      const inside = card !== null && event.target instanceof Node && card.contains(event.target);
      const { close, suppress } = decideOverlayKey(event.key, shown, inside);
      if (suppress) event.preventDefault();
      if (close && shown !== 'wizard' && !event.repeat) latest.current.closeOverlay[shown]();
    };
    const onKey = (event: KeyboardEvent) => {
      if (isFormControlTarget(event.target)) return;
      const { state: now, actions: run } = latest.current;
      if (now.overlay !== null) {
        onOverlayKey(event, now.overlay);
        return;
      }
      const { action, suppress } = decideShellKey(event.key, now);
      if (suppress) event.preventDefault();
      // A held key repeats its press; acting on each repeat would flip the session or the window on and off.
      if (action && !event.repeat) void run[action]();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
