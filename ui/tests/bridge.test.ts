// The bridge client over a stand-in of the host's web channel object: answers, rejections, channels,
// the absence of a host, and the one lazy load every caller shares.
import { beforeEach, describe, expect, it, vi } from 'vitest';

type Bridge = typeof import('../host/bridge');

/** Mimics the host's "bridge" object: records calls, lets the test answer and stream. */
function fakeHost() {
  const calls: { id: number; name: string; args: unknown }[] = [];
  const slots = { reply: [] as Function[], channelMessage: [] as Function[] };
  const object = {
    call: (id: number, name: string, argsJson: string) => calls.push({ id, name, args: JSON.parse(argsJson) }),
    reply: { connect: (fn: Function) => slots.reply.push(fn) },
    channelMessage: { connect: (fn: Function) => slots.channelMessage.push(fn) },
  };
  return {
    calls,
    object,
    reply: (id: number, ok: boolean, value: unknown) => slots.reply.forEach((f) => f(id, ok, JSON.stringify(value))),
    stream: (channel: number, value: unknown) => slots.channelMessage.forEach((f) => f(channel, JSON.stringify(value))),
  };
}

async function freshBridge(): Promise<Bridge> {
  vi.resetModules();
  return import('../host/bridge');
}

beforeEach(() => {
  delete window.__shellIpc;
  delete window.__MURMELO_TEST_TRANSPORT__;
});

describe('invoke over the host connection', () => {
  it('resolves answers and rejects with the host error text, matching replies by call', async () => {
    const host = fakeHost();
    window.__shellIpc = Promise.resolve(host.object);
    const { invoke } = await freshBridge();
    const first = invoke('get_config');
    const second = invoke('nope', { a: 1 });
    await vi.waitFor(() => expect(host.calls).toHaveLength(2));
    expect(host.calls.map((c) => [c.name, c.args])).toEqual([
      ['get_config', {}],
      ['nope', { a: 1 }],
    ]);
    host.reply(host.calls[1].id, false, 'Command nope not found');
    host.reply(host.calls[0].id, true, { threshold: 70 });
    await expect(first).resolves.toEqual({ threshold: 70 });
    await expect(second).rejects.toBe('Command nope not found');
  });

  it('sends channels as references and delivers their messages in order until closed', async () => {
    const host = fakeHost();
    window.__shellIpc = Promise.resolve(host.object);
    const { invoke, Channel } = await freshBridge();
    const got: unknown[] = [];
    const channel = new Channel<{ state: string }>((m) => got.push(m.state));
    void invoke('plugin:global-shortcut|register', { shortcuts: ['Ctrl+Shift+V'], handler: channel });
    await vi.waitFor(() => expect(host.calls).toHaveLength(1));
    expect(host.calls[0].args).toEqual({ shortcuts: ['Ctrl+Shift+V'], handler: { __channel: channel.id } });
    host.stream(channel.id, { state: 'Pressed' });
    host.stream(channel.id + 1000, { state: 'elsewhere' });
    host.stream(channel.id, { state: 'Released' });
    channel.close();
    host.stream(channel.id, { state: 'late' });
    expect(got).toEqual(['Pressed', 'Released']);
  });
});

describe('without the host', () => {
  it('rejects every call when no host and no test transport exist', async () => {
    const { invoke } = await freshBridge();
    await expect(invoke('get_config')).rejects.toBe('IPC bridge not available');
  });

  it('uses a test transport installed on the window', async () => {
    window.__MURMELO_TEST_TRANSPORT__ = { call: async (name) => `window:${name}` };
    const { invoke } = await freshBridge();
    await expect(invoke('get_config')).resolves.toBe('window:get_config');
  });
});

describe('loadBridge', () => {
  it('loads the client once for every caller, and again after a load that failed', async () => {
    vi.resetModules();
    vi.doMock('../host/bridge', () => {
      throw new Error('the chunk did not load');
    });
    const { loadBridge } = await import('../host/loadBridge');
    await expect(loadBridge()).rejects.toThrow();
    vi.doUnmock('../host/bridge');
    window.__MURMELO_TEST_TRANSPORT__ = { call: async (name) => `window:${name}` };
    const [first, second] = await Promise.all([loadBridge(), loadBridge()]);
    expect(first).toBe(second);
    await expect(first.invoke('get_config')).resolves.toBe('window:get_config');
  });
});
