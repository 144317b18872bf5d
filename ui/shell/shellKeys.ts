// The in-window keys: which shell action a key press runs and whether the key keeps its default action.

export type ShellKeyAction =
  'startCapture' | 'stopSession' | 'beginWarmUp' | 'pause' | 'resume' | 'switchMiniMode' | 'reset';

export interface ShellKeyFlags {
  warmingUp: boolean;
  isActive: boolean;
  isPaused: boolean;
  /** The clock has counted seconds, so a finished session has something to reset. */
  counted: boolean;
}

export interface ShellKeyDecision {
  action: ShellKeyAction | null;
  /** The key's own default action is suppressed (so Space does not also press a focused button). */
  suppress: boolean;
}

const NOTHING: ShellKeyDecision = { action: null, suppress: false };

/** Only the exact lower-case "p" and "r" count: with Shift or Caps Lock they do nothing. */
export function decideShellKey(key: string, f: ShellKeyFlags): ShellKeyDecision {
  switch (key) {
    case ' ':
      return { action: f.warmingUp ? 'startCapture' : f.isActive ? 'stopSession' : 'beginWarmUp', suppress: true };
    case 'p':
      return f.isActive ? { action: f.isPaused ? 'resume' : 'pause', suppress: true } : NOTHING;
    case 'Escape':
      return { action: 'switchMiniMode', suppress: true };
    case 'r':
      return !f.isActive && f.counted ? { action: 'reset', suppress: false } : NOTHING;
    default:
      return NOTHING;
  }
}

/** Presses inside form controls (the range sliders, the drop-down) belong to the control alone. */
export function isFormControlTarget(target: EventTarget | null): boolean {
  const tag = (target as Element | null)?.tagName;
  return tag === 'INPUT' || tag === 'SELECT';
}

/** What covers the window: the wizard, one of the dialogs or the summary; null for none. */
export type ShellOverlay = 'wizard' | 'settings' | 'privacy' | 'summary' | null;

export interface OverlayKeyDecision {
  /** The key closes the overlay. */
  close: boolean;
  suppress: boolean;
}

/**
 * While an overlay shows, the window's keys are the overlay's: Escape closes a dialog or the summary (never the
 * wizard, which ends only by its own buttons), and Space or Enter press the focused control only when it sits
 * in the overlay, so nothing behind it is pressed or started.
 */
export function decideOverlayKey(
  key: string,
  overlay: Exclude<ShellOverlay, null>,
  targetInside: boolean,
): OverlayKeyDecision {
  if (key === 'Escape') return { close: overlay !== 'wizard', suppress: overlay !== 'wizard' };
  if (key === ' ' || key === 'Enter') return { close: false, suppress: !targetInside };
  return { close: false, suppress: false };
}

export interface OverlayFlags {
  isCalibrated: boolean;
  isMiniMode: boolean;
  isActive: boolean;
  settingsOpen: boolean;
  privacyOpen: boolean;
  summaryOpen: boolean;
}

/** The overlay over the window, if any. Settings is drawn above Privacy, and both above the summary. */
export function shownOverlay(f: OverlayFlags): ShellOverlay {
  if (!f.isCalibrated) return 'wizard';
  if (f.isMiniMode) return null;
  if (f.settingsOpen) return 'settings';
  if (f.privacyOpen) return 'privacy';
  return f.summaryOpen && !f.isActive ? 'summary' : null;
}
