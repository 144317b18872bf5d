// Other applications recording from a microphone, as the host sees them through the sound server: it tells
// who starts and stops, never what they record.
import { loadBridge } from './loadBridge';

export interface MicUseEvents {
  started(id: number, name: string): void;
  stopped(id: number): void;
  /** The sound server tells nothing of other applications' streams here. */
  unavailable(why: string): void;
}

interface MicUseMessage {
  started?: { id: number; name: string };
  stopped?: number;
  unavailable?: string;
}

/** Watches until the answered function is called. */
export function watchMicUse(events: MicUseEvents): () => void {
  let open = true;
  let stopHost: (() => void) | undefined;
  void loadBridge().then(({ Channel, invoke }) => {
    if (!open) return;
    const channel = new Channel<MicUseMessage>((m) => {
      if (!open) return;
      if (m.started) events.started(Number(m.started.id), String(m.started.name ?? ''));
      if (m.stopped !== undefined) events.stopped(Number(m.stopped));
      if (m.unavailable !== undefined) events.unavailable(String(m.unavailable));
    });
    stopHost = () => {
      channel.close();
      void invoke('unwatch_mic_use').catch(() => undefined);
    };
    void invoke('watch_mic_use', { channel }).catch((error: unknown) => {
      if (open) events.unavailable(String(error));
    });
  });
  return () => {
    open = false;
    stopHost?.();
  };
}
