// System-wide shortcuts for the shell's toggle and mini-mode actions, taken through the host's
// global-shortcut facility; the bindings may be overridden in local storage.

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
  state?: string;
}

const nothing = () => undefined;

/**
 * Registers the toggle binding, then the mini binding, each running its action once per press. Yields the
 * teardown that removes every shortcut of the application; when the bridge cannot be loaded or a
 * registration is refused it stops there and yields a teardown that does nothing.
 */
export async function registerGlobalShortcuts(toggle: () => void, mini: () => void): Promise<() => void> {
  const bindings = readShortcutBindings();
  const channels: { close(): void }[] = [];
  try {
    const { invoke, Channel } = await import('./bridge');
    for (const [accelerator, action] of [
      [bindings.toggle, toggle],
      [bindings.mini, mini],
    ] as const) {
      const handler = new Channel<ShortcutEvent>((event) => {
        if (event?.state === 'Pressed') action();
      });
      try {
        await invoke('plugin:global-shortcut|register', { shortcuts: [accelerator], handler });
      } catch (refused) {
        handler.close();
        throw refused;
      }
      channels.push(handler);
    }
  } catch {
    // A shortcut taken before the refusal keeps working, so its channel stays open.
    return nothing;
  }
  return () => {
    channels.forEach((c) => c.close());
    void import('./bridge').then(({ invoke }) => invoke('plugin:global-shortcut|unregister_all')).catch(nothing);
  };
}

/** Why global shortcuts cannot work in this session, as the host tells it. */
export type ShortcutsUnavailableReason = 'wayland' | 'xwayland' | 'no_x11';
const REASONS: readonly string[] = ['wayland', 'xwayland', 'no_x11'] satisfies ShortcutsUnavailableReason[];

/** Asks the host whether shortcuts can work here: the reason when they cannot, null when they can or it cannot tell. */
export async function shortcutsUnavailableReason(): Promise<ShortcutsUnavailableReason | null> {
  try {
    const { invoke } = await import('./bridge');
    const answer = await invoke<{ available?: unknown; reason?: unknown } | null>(
      'plugin:global-shortcut|availability',
    );
    if (answer?.available === false && typeof answer.reason === 'string' && REASONS.includes(answer.reason))
      return answer.reason as ShortcutsUnavailableReason;
  } catch {
    // An older host or no host at all: say nothing rather than guess.
  }
  return null;
}
