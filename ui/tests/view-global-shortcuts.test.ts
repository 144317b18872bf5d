// Global shortcuts: the bindings and their stored override, the registration chain and its stop at a
// refusal, presses reaching the actions once, and the teardown.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readShortcutBindings, registerGlobalShortcuts, SHORTCUTS_KEY } from '../host/globalShortcuts';

// A host that records calls and refuses the accelerators listed in `refuse`.
const host = vi.hoisted(() => ({
  calls: [] as { name: string; args: Record<string, unknown> }[],
  refuse: new Set<string>(),
  channels: [] as { onmessage: (m: unknown) => void; closed: boolean }[],
}));
vi.mock('../host/bridge', () => {
  class Channel {
    closed = false;
    constructor(public onmessage: (m: unknown) => void) {
      host.channels.push(this);
    }
    close() {
      this.closed = true;
    }
  }
  return {
    Channel,
    invoke: async (name: string, args: Record<string, unknown> = {}) => {
      host.calls.push({ name, args });
      const text = (args['shortcuts'] as string[] | undefined)?.[0];
      if (text !== undefined && host.refuse.has(text)) throw `the accelerator \`${text}\` names an unknown key`;
      return null;
    },
  };
});

const registered = () =>
  host.calls
    .filter((c) => c.name === 'plugin:global-shortcut|register')
    .map((c) => (c.args['shortcuts'] as string[])[0]);
const unregisterCalls = () => host.calls.filter((c) => c.name === 'plugin:global-shortcut|unregister_all').length;

beforeEach(() => {
  localStorage.clear();
  host.calls.length = 0;
  host.channels.length = 0;
  host.refuse.clear();
});

afterEach(() => localStorage.clear());

describe('readShortcutBindings', () => {
  it.each([
    { stored: null, toggle: 'CommandOrControl+Shift+V', mini: 'CommandOrControl+Shift+M' },
    { stored: '{"toggle":"Alt+F9"}', toggle: 'Alt+F9', mini: 'CommandOrControl+Shift+M' },
    { stored: '{"mini":"Ctrl+Alt+M","note":"mine"}', toggle: 'CommandOrControl+Shift+V', mini: 'Ctrl+Alt+M' },
    { stored: '{"toggle": "Alt+F9"', toggle: 'CommandOrControl+Shift+V', mini: 'CommandOrControl+Shift+M' },
    { stored: '["Alt+F9"]', toggle: 'CommandOrControl+Shift+V', mini: 'CommandOrControl+Shift+M' },
    { stored: 'null', toggle: 'CommandOrControl+Shift+V', mini: 'CommandOrControl+Shift+M' },
  ])('stored $stored → toggle $toggle, mini $mini', ({ stored, toggle, mini }) => {
    if (stored !== null) localStorage.setItem(SHORTCUTS_KEY, stored);
    expect(readShortcutBindings()).toMatchObject({ toggle, mini });
  });

  it('carries other members of the override along', () => {
    localStorage.setItem(SHORTCUTS_KEY, '{"mini":"Ctrl+Alt+M","note":"mine"}');
    expect(readShortcutBindings()).toEqual({ toggle: 'CommandOrControl+Shift+V', mini: 'Ctrl+Alt+M', note: 'mine' });
  });

  it('gives the defaults when storage cannot be read', () => {
    const read = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(readShortcutBindings()).toEqual({ toggle: 'CommandOrControl+Shift+V', mini: 'CommandOrControl+Shift+M' });
    read.mockRestore();
  });
});

describe('registerGlobalShortcuts', () => {
  it('registers toggle then mini and runs each action once per press', async () => {
    const toggle = vi.fn();
    const mini = vi.fn();
    const teardown = await registerGlobalShortcuts(toggle, mini);
    expect(registered()).toEqual(['CommandOrControl+Shift+V', 'CommandOrControl+Shift+M']);

    const [toggleChannel, miniChannel] = host.channels;
    toggleChannel!.onmessage({ id: 1, shortcut: 'CommandOrControl+Shift+V', state: 'Pressed' });
    toggleChannel!.onmessage({ id: 1, shortcut: 'CommandOrControl+Shift+V', state: 'Released' });
    miniChannel!.onmessage({ id: 2, shortcut: 'CommandOrControl+Shift+M', state: 'Pressed' });
    miniChannel!.onmessage({ id: 2, shortcut: 'CommandOrControl+Shift+M', state: 'Released' });
    expect([toggle.mock.calls.length, mini.mock.calls.length]).toEqual([1, 1]);

    teardown();
    await vi.waitFor(() => expect(unregisterCalls()).toBe(1));
  });

  it('registers the stored override', async () => {
    localStorage.setItem(SHORTCUTS_KEY, '{"toggle":"Alt+F9"}');
    await registerGlobalShortcuts(vi.fn(), vi.fn());
    expect(registered()).toEqual(['Alt+F9', 'CommandOrControl+Shift+M']);
  });

  it.each([
    { refused: 'Ctrl+Banana', override: '{"toggle":"Ctrl+Banana"}', tried: ['Ctrl+Banana'] },
    { refused: 'Ctrl+Banana', override: '{"mini":"Ctrl+Banana"}', tried: ['CommandOrControl+Shift+V', 'Ctrl+Banana'] },
  ])('stops at a refused $override and yields a teardown that does nothing', async ({ refused, override, tried }) => {
    localStorage.setItem(SHORTCUTS_KEY, override);
    host.refuse.add(refused);
    const teardown = await registerGlobalShortcuts(vi.fn(), vi.fn());
    expect(registered()).toEqual(tried);
    teardown();
    await new Promise((r) => setTimeout(r, 0));
    expect(unregisterCalls()).toBe(0);
  });

  it('keeps a toggle registered before a refused mini working', async () => {
    host.refuse.add('CommandOrControl+Shift+M');
    const toggle = vi.fn();
    await registerGlobalShortcuts(toggle, vi.fn());
    host.channels[0]!.onmessage({ state: 'Pressed' });
    expect(toggle).toHaveBeenCalledTimes(1);
    expect(host.channels.map((c) => c.closed)).toEqual([false, true]);
  });
});
