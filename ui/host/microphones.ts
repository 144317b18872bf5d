// The host's list of audio inputs, kept current by the sound service's own events (a microphone plugged
// in or out, another default): one subscription for the whole page, shared by every selector.
import { loadBridge } from './loadBridge';

export interface Microphone {
  /** The sound service's stable name of the input, the same at every start. */
  id: string;
  label: string;
  isDefault: boolean;
}

interface HostSource {
  id: string;
  label: string;
  default: boolean;
}

type Listener = (list: readonly Microphone[]) => void;

const listeners = new Set<Listener>();
let list: readonly Microphone[] | null = null;
let watching: Promise<readonly Microphone[]> | null = null;

function take(sources: readonly HostSource[] | undefined): void {
  if (!Array.isArray(sources)) return;
  list = sources.map((s) => ({ id: String(s.id), label: String(s.label ?? ''), isDefault: s.default === true }));
  for (const fn of listeners) fn(list);
}

function watch(): Promise<readonly Microphone[]> {
  if (!watching) {
    const asked = loadBridge().then(({ Channel, invoke }) => {
      const channel = new Channel<{ sources?: HostSource[] }>((m) => take(m.sources));
      return invoke<{ sources?: HostSource[] }>('watch_microphones', { channel }).catch((error: unknown) => {
        channel.close();
        throw error;
      });
    });
    watching = asked.then(
      (answer) => {
        // A change may have come on the channel before the answer; the answer is no newer than it.
        if (list === null) take(answer?.sources ?? []);
        return list ?? [];
      },
      () => {
        // No host (a test page): no inputs, and a later call may try again.
        watching = null;
        return [];
      },
    );
  }
  return watching;
}

/** The inputs as the host lists them now. */
export async function microphones(): Promise<readonly Microphone[]> {
  return list ?? (await watch());
}

/** Calls `fn` with the list now (once known) and after every change; answers the unsubscribe. */
export function watchMicrophones(fn: Listener): () => void {
  listeners.add(fn);
  if (list) fn(list);
  else void watch();
  return () => listeners.delete(fn);
}

/** Forgets the list and the subscription; for tests that put another host in place. */
export function resetMicrophones(): void {
  listeners.clear();
  list = null;
  watching = null;
}
