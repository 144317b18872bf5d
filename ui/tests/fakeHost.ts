// A stand-in for the host's capture and microphone list behind the real bridge client: it answers the
// capture commands, and the test plays the host's side of the channels (levels, an unplugged source).
import { Channel, type BridgeTransport } from '../host/bridge';
import { resetMicrophones } from '../host/microphones';

export interface HostSource {
  id: string;
  label: string;
  default: boolean;
}

export class FakeHost {
  readonly calls: [string, Record<string, unknown>][] = [];
  sources: HostSource[] = [];
  /** When set, the next capture_start fails with this answer (the host's reason and detail). */
  failStart: { reason: string; detail?: string } | undefined;
  /** When set, capture_start waits for `openPending()` before it answers. */
  holdStart = false;
  private capture: Channel<unknown> | undefined;
  private held: (() => void) | undefined;
  private watchers: Channel<unknown>[] = [];

  readonly transport: BridgeTransport = {
    call: async (name, args) => {
      this.calls.push([name, args]);
      if (name === 'capture_start') {
        if (this.holdStart) await new Promise<void>((resolve) => (this.held = resolve));
        const failure = this.failStart;
        this.failStart = undefined;
        if (failure !== undefined) throw failure;
        this.capture = args.channel as Channel<unknown>;
        return { sample_rate: 48000 };
      }
      if (name === 'capture_stop') this.capture = undefined;
      if (name === 'watch_microphones') {
        this.watchers.push(args.channel as Channel<unknown>);
        return { sources: this.sources };
      }
      return null;
    },
  };

  names(): string[] {
    return this.calls.map(([name]) => name);
  }

  /** The device id of the last capture_start. */
  get startedWith(): unknown {
    return [...this.calls].reverse().find(([n]) => n === 'capture_start')?.[1].device_id;
  }

  get capturing(): boolean {
    return this.capture !== undefined;
  }

  openPending(): void {
    this.held?.();
    this.held = undefined;
  }

  /** Reads as the host streams them: [raw, smoothed] each. */
  levels(...reads: [number, number][]): void {
    this.capture?.onmessage({ levels: reads });
  }

  /** The host's word that samples stopped coming (true), or come again (false). */
  stall(stalled: boolean): void {
    this.capture?.onmessage({ stalled });
  }

  end(reason = 'source_gone'): void {
    const channel = this.capture;
    this.capture = undefined;
    channel?.onmessage({ ended: reason });
  }

  setSources(sources: HostSource[]): void {
    this.sources = sources;
    for (const w of this.watchers) w.onmessage({ sources });
  }
}

let active: FakeHost | undefined;

/** A fresh fake host for this test; the page's bridge talks to it. */
export function installFakeHost(): FakeHost {
  active = new FakeHost();
  window.__MURMELO_TEST_TRANSPORT__ ??= { call: (name, args) => active!.transport.call(name, args) };
  resetMicrophones();
  return active;
}

export const source = (id: string, label = id, isDefault = false): HostSource => ({
  id,
  label,
  default: isDefault,
});
