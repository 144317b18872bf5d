// System-wide shortcuts for the shell's toggle and mini-mode actions; registration is not wired up yet.

/** Registers the two shortcuts and yields the teardown that removes them; never fails. */
export async function registerGlobalShortcuts(_toggle: () => void, _mini: () => void): Promise<() => void> {
  return () => undefined;
}
