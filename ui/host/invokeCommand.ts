// The UI's one way to call a host command: yields the answer, or undefined on any failure, never rejects.

interface Bridge {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
}

let bridge: Promise<Bridge> | undefined;

/** Loads the IPC client once; a failed load is forgotten so a later call may try again. */
function loadBridge(): Promise<Bridge> {
  bridge ??= import('./bridge').catch((error: unknown) => {
    bridge = undefined;
    throw error;
  });
  return bridge;
}

/**
 * Sends a host command with its argument record and yields the host's answer. A bridge that cannot be
 * loaded, a rejected call and an error answer all yield undefined: callers never see a failure.
 */
export async function invokeCommand<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T | undefined> {
  try {
    const client = await loadBridge();
    return (await client.invoke(name, args ?? {})) as T;
  } catch {
    return undefined;
  }
}
