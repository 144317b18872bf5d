// The update notice's host calls: whether a newer version is offered, and installing it followed by a
// restart. Both never fail; a failed install leaves everything as it was.
import { invokeCommand } from './invokeCommand';
import { loadBridge } from './loadBridge';

export interface UpdateAnswer {
  available: boolean;
  version?: string;
}

/** The host's update handle, as "plugin:updater|check" answers it. */
interface UpdateHandle {
  rid: number;
  version: string;
}

function isHandle(value: unknown): value is UpdateHandle {
  if (typeof value !== 'object' || value === null) return false;
  const v = value as Record<string, unknown>;
  return typeof v['rid'] === 'number' && typeof v['version'] === 'string';
}

/** Releases a handle the host keeps for us; nothing to do when it fails. */
function release(handle: UpdateHandle): void {
  void invokeCommand('plugin:resources|close', { rid: handle.rid });
}

/** Asks whether a newer version is offered; never fails. */
export async function checkForUpdate(): Promise<UpdateAnswer> {
  const handle = await invokeCommand('plugin:updater|check');
  if (!isHandle(handle)) return { available: false };
  // Installing checks again, so this handle is not kept.
  release(handle);
  return { available: true, version: handle.version };
}

/**
 * The version of an update that did not start and was undone, so the version running now is the one it
 * replaced; undefined when nothing was undone. The host reports it once; never fails.
 */
export async function checkRolledBack(): Promise<string | undefined> {
  const answer = await invokeCommand('plugin:updater|rolled_back');
  if (typeof answer !== 'object' || answer === null) return undefined;
  const version = (answer as Record<string, unknown>)['version'];
  return typeof version === 'string' && version !== '' ? version : undefined;
}

let running: Promise<void> | undefined;

/**
 * Checks again, downloads and installs the offered version, then restarts into it; never fails. A press
 * while an install runs joins that install instead of starting a second one.
 */
export function installUpdate(): Promise<void> {
  running ??= install().finally(() => {
    running = undefined;
  });
  return running;
}

async function install(): Promise<void> {
  const handle = await invokeCommand('plugin:updater|check');
  if (!isHandle(handle)) return;
  let progress: { close(): void } | undefined;
  try {
    const { Channel } = await loadBridge();
    // The host streams progress here; nothing is shown, but the operation wants a channel.
    progress = new Channel();
  } catch {
    release(handle);
    return;
  }
  // A successful install answers null; undefined is invokeCommand's word for a failure.
  const installed = await invokeCommand('plugin:updater|download_and_install', { rid: handle.rid, onEvent: progress });
  progress.close();
  release(handle);
  if (installed === undefined) return;
  await invokeCommand('plugin:process|restart');
}
