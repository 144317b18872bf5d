// The page's one way to reach the IPC client: loaded on first use, so a document without a host (a test
// page, the crash screen) never needs one, and shared by every caller.

type BridgeModule = typeof import('./bridge');

let bridge: Promise<BridgeModule> | undefined;

/** Loads the IPC client once; a failed load is forgotten so a later call may try again. */
export function loadBridge(): Promise<BridgeModule> {
  bridge ??= import('./bridge').catch((error: unknown) => {
    bridge = undefined;
    throw error;
  });
  return bridge;
}
