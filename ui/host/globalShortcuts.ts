// System-wide shortcuts for the shell's toggle and mini-mode actions, taken through the host's
// global-shortcut facility; the bindings may be overridden in local storage.
import { loadBridge } from './loadBridge';

export interface ShortcutBindings {
  toggle: string;
  mini: string;
  /** Other members of a stored override are carried along and not used. */
  [member: string]: unknown;
}

export const SHORTCUTS_KEY = 'murmelo_shortcuts';

export const DEFAULT_SHORTCUTS: Readonly<ShortcutBindings> = {
  toggle: 'CommandOrControl+Shift+V',
  mini: 'CommandOrControl+Shift+M',
};

/** The defaults with the stored override's members laid over them; any read or parse failure gives the defaults. */
export function readShortcutBindings(): ShortcutBindings {
  try {
    const stored = localStorage.getItem(SHORTCUTS_KEY);
    if (stored === null) return { ...DEFAULT_SHORTCUTS };
    const override: unknown = JSON.parse(stored);
    if (typeof override !== 'object' || override === null || Array.isArray(override)) return { ...DEFAULT_SHORTCUTS };
    return { ...DEFAULT_SHORTCUTS, ...(override as Record<string, unknown>) } as ShortcutBindings;
  } catch {
    return { ...DEFAULT_SHORTCUTS };
  }
}

interface ShortcutEvent {
  name?: string;
  state?: string;
}

/** What a desktop that asks the user about the shortcuts shows for each (the portal's list, GNOME's dialog). */
export interface ShortcutDescriptions {
  toggle: string;
  mini: string;
}

const nothing = () => undefined;

/**
 * Registers the toggle binding and the mini binding in one call, so that a desktop which asks the user
 * (through its portal) asks once about both, each running its action once per press. The host takes them in
 * that order and stops at a refusal, keeping the toggle when only the mini is refused. Yields the teardown
 * that removes every shortcut of the application; when the bridge cannot be loaded or a registration is
 * refused it yields a teardown that does nothing.
 */
export async function registerGlobalShortcuts(
  toggle: () => void,
  mini: () => void,
  descriptions: ShortcutDescriptions = { toggle: 'Start or stop a session', mini: 'Switch mini mode' },
): Promise<() => void> {
  const bindings = readShortcutBindings();
  let handler: { close(): void } | undefined;
  try {
    const { invoke, Channel } = await loadBridge();
    const actions: Record<string, () => void> = { toggle, mini };
    handler = new Channel<ShortcutEvent>((event) => {
      if (event?.state === 'Pressed' && typeof event.name === 'string') actions[event.name]?.();
    });
    await invoke('plugin:global-shortcut|register', {
      shortcuts: [
        { accelerator: bindings.toggle, id: 'toggle', description: descriptions.toggle },
        { accelerator: bindings.mini, id: 'mini', description: descriptions.mini },
      ],
      handler,
      keep_taken: true,
    });
  } catch {
    // A toggle taken before a refused mini keeps working, so the channel stays open.
    return nothing;
  }
  return () => {
    handler?.close();
    void loadBridge()
      .then(({ invoke }) => invoke('plugin:global-shortcut|unregister_all'))
      .catch(nothing);
  };
}

/** Why global shortcuts cannot work in this session, as the host tells it. */
export type ShortcutsUnavailableReason =
  'wayland' | 'xwayland' | 'no_x11' | 'portal_refused' | 'portal_cancelled' | 'portal_closed';
const REASONS: readonly string[] = [
  'wayland',
  'xwayland',
  'no_x11',
  'portal_refused',
  'portal_cancelled',
  'portal_closed',
] satisfies ShortcutsUnavailableReason[];

/** One registered shortcut: its accelerator, and what the desktop says it is bound to (null: it says nothing). */
export interface BoundShortcut {
  id: string;
  accelerator: string;
  trigger: string | null;
}

/** What the host says of the global shortcuts: whether they work, and what they are bound to. */
export interface ShortcutsState {
  reason: ShortcutsUnavailableReason | null;
  /** The desktop has a dialog of its own to change them. */
  configurable: boolean;
  shortcuts: BoundShortcut[];
}

function readState(answer: unknown): ShortcutsState | null {
  if (typeof answer !== 'object' || answer === null) return null;
  const a = answer as { available?: unknown; reason?: unknown; configurable?: unknown; shortcuts?: unknown };
  const reason =
    a.available === false && typeof a.reason === 'string' && REASONS.includes(a.reason)
      ? (a.reason as ShortcutsUnavailableReason)
      : null;
  const shortcuts = Array.isArray(a.shortcuts)
    ? a.shortcuts.flatMap((s: unknown): BoundShortcut[] => {
        if (typeof s !== 'object' || s === null) return [];
        const { id, accelerator, trigger } = s as Record<string, unknown>;
        if (typeof id !== 'string' || typeof accelerator !== 'string') return [];
        return [{ id, accelerator, trigger: typeof trigger === 'string' ? trigger : null }];
      })
    : [];
  return { reason, configurable: a.configurable === true, shortcuts };
}

/** Asks the host whether shortcuts can work here: the reason when they cannot, null when they can or it cannot tell. */
export async function shortcutsUnavailableReason(): Promise<ShortcutsUnavailableReason | null> {
  try {
    const { invoke } = await loadBridge();
    return readState(await invoke('plugin:global-shortcut|availability'))?.reason ?? null;
  } catch {
    // An older host or no host at all: say nothing rather than guess.
    return null;
  }
}

// One watch for the document's life, shared by every view that shows the shortcuts.
let latest: ShortcutsState | null = null;
let watching = false;
const listeners = new Set<(state: ShortcutsState) => void>();

function publish(state: ShortcutsState | null): void {
  if (!state) return;
  latest = state;
  listeners.forEach((l) => l(state));
}

async function watch(): Promise<void> {
  try {
    const { invoke, Channel } = await loadBridge();
    const handler = new Channel<unknown>((message) => publish(readState(message)));
    publish(readState(await invoke('plugin:global-shortcut|availability', { handler })));
  } catch {
    // An older host or no host: nothing to show.
  }
}

/**
 * Follows what the host says of the shortcuts (the triggers a desktop's portal answers, and their changes
 * when the user rebinds them there); the listener hears the latest state at once when there is one.
 */
export function followShortcuts(listener: (state: ShortcutsState) => void): () => void {
  listeners.add(listener);
  if (latest) listener(latest);
  if (!watching) {
    watching = true;
    void watch();
  }
  return () => listeners.delete(listener);
}

/** Opens the desktop's own dialog to change the shortcuts; false when it could not. */
export async function configureShortcuts(): Promise<boolean> {
  try {
    const { invoke } = await loadBridge();
    await invoke('plugin:global-shortcut|configure');
    return true;
  } catch {
    return false;
  }
}

/** An accelerator text as the keys read on this system: "CommandOrControl+Shift+V" → "Ctrl+Shift+V". */
export function acceleratorLabel(accelerator: string, mac = /Mac/.test(navigator.platform)): string {
  const names: Record<string, string> = {
    commandorcontrol: mac ? 'Cmd' : 'Ctrl',
    cmdorctrl: mac ? 'Cmd' : 'Ctrl',
    control: 'Ctrl',
    ctrl: 'Ctrl',
    command: 'Cmd',
    cmd: 'Cmd',
    super: mac ? 'Cmd' : 'Super',
    option: 'Alt',
    alt: 'Alt',
    shift: 'Shift',
  };
  return accelerator
    .split('+')
    .map((part) => names[part.toLowerCase()] ?? (part.length === 1 || /^f\d+$/i.test(part) ? part.toUpperCase() : part))
    .join('+');
}
