// The IPC client to the host: named commands with JSON arguments answered through promises, and
// channels on which the host streams messages back. Runs over the host's web channel; tests may put a
// transport of their own in its place.

/** Carries one call to the host; the real one speaks to the host's web channel. */
export interface BridgeTransport {
  call(name: string, args: Record<string, unknown>): Promise<unknown>;
}

/** The host's "bridge" object as the web channel presents it. */
interface HostBridgeObject {
  call(id: number, name: string, argsJson: string): void;
  reply: { connect(fn: (id: number, ok: boolean, json: string) => void): void };
  channelMessage: { connect(fn: (channel: number, json: string) => void): void };
}

declare global {
  interface Window {
    /** Opened by the host's page script: the one web channel connection of the page. */
    __shellIpc?: Promise<HostBridgeObject>;
    /** A test transport installed before the document loads replaces the host. */
    __MURMELO_TEST_TRANSPORT__?: BridgeTransport;
    /** The bridge client, for tests that drive the real app from outside the page. */
    __murmeloBridge?: { invoke: typeof invoke; Channel: typeof Channel };
  }
}

const channels = new Map<number, Channel<unknown>>();
let nextChannelId = 1;

/**
 * A stream of messages from the host. Pass it as an argument (it travels as {"__channel": id}); the
 * host's messages arrive at `onmessage` in order.
 */
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void;

  constructor(onmessage: (message: T) => void = () => {}) {
    this.id = nextChannelId++;
    this.onmessage = onmessage;
    channels.set(this.id, this as Channel<unknown>);
  }

  /** Stops delivery; later messages for this channel are dropped. */
  close(): void {
    channels.delete(this.id);
  }

  toJSON(): { __channel: number } {
    return { __channel: this.id };
  }
}

function deliver(json: string, to: (value: unknown) => void): void {
  let value: unknown;
  try {
    value = JSON.parse(json);
  } catch {
    return;
  }
  to(value);
}

function hostTransport(ipc: Promise<HostBridgeObject>): BridgeTransport {
  let nextCallId = 1;
  const pending = new Map<number, { resolve: (v: unknown) => void; reject: (e: unknown) => void }>();
  const ready = ipc.then((bridge) => {
    bridge.reply.connect((id, ok, json) => {
      const call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      let value: unknown = null;
      try {
        value = JSON.parse(json);
      } catch {
        value = json;
      }
      if (ok) call.resolve(value);
      else call.reject(value);
    });
    bridge.channelMessage.connect((id, json) => {
      const channel = channels.get(id);
      if (channel) deliver(json, (v) => channel.onmessage(v));
    });
    return bridge;
  });
  return {
    async call(name, args) {
      const bridge = await ready;
      const id = nextCallId++;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        bridge.call(id, name, JSON.stringify(args));
      });
    },
  };
}

let transport: BridgeTransport | undefined;

function currentTransport(): BridgeTransport {
  if (transport) return transport;
  const w = typeof window === 'undefined' ? undefined : window;
  if (w?.__MURMELO_TEST_TRANSPORT__) transport = w.__MURMELO_TEST_TRANSPORT__;
  else if (w?.__shellIpc) transport = hostTransport(w.__shellIpc);
  else throw 'IPC bridge not available';
  return transport;
}

/**
 * Calls a host command or shell operation ("get_config", "plugin:shell|open", ...). Resolves with the
 * host's answer; rejects with the host's error text, e.g. "Command NAME not found".
 */
export async function invoke<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  return (await currentTransport().call(name, args)) as T;
}

if (typeof window !== 'undefined') window.__murmeloBridge = { invoke, Channel };
