// Global shortcuts: the bindings and their stored override, the one registration and a refusal in it,
// presses reaching the actions once, the teardown, and accelerators as the keys read.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  acceleratorLabel,
  readShortcutBindings,
  registerGlobalShortcuts,
  SHORTCUTS_KEY,
} from '../host/globalShortcuts';

// A host that records calls and takes the listed shortcuts in order, stopping at the first it refuses
// (those in `refuse`), as the host does with `keep_taken`.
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
      const items = (args['shortcuts'] as { accelerator: string }[] | undefined) ?? [];
      const refused = items.find((i) => host.refuse.has(i.accelerator));
      if (refused) throw `the accelerator \`${refused.accelerator}\` names an unknown key`;
      return null;
    },
  };
});

const registerCalls = () => host.calls.filter((c) => c.name === 'plugin:global-shortcut|register');
const registered = () =>
  registerCalls().flatMap((c) => (c.args['shortcuts'] as { accelerator: string }[]).map((i) => i.accelerator));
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
  it('registers toggle then mini in one call, described, and runs each action once per press', async () => {
    const toggle = vi.fn();
    const mini = vi.fn();
    const teardown = await registerGlobalShortcuts(toggle, mini, { toggle: 'Start or stop', mini: 'Mini' });
    expect(registerCalls()).toHaveLength(1);
    expect(registerCalls()[0]!.args).toMatchObject({
      shortcuts: [
        { accelerator: 'CommandOrControl+Shift+V', id: 'toggle', description: 'Start or stop' },
        { accelerator: 'CommandOrControl+Shift+M', id: 'mini', description: 'Mini' },
      ],
      keep_taken: true,
    });

    const [channel] = host.channels;
    for (const name of ['toggle', 'mini', 'toggle'])
      for (const state of ['Pressed', 'Released']) channel!.onmessage({ id: 1, name, state });
    // Events of another or no shortcut are not ours to act on.
    channel!.onmessage({ id: 3, name: 'other', state: 'Pressed' });
    channel!.onmessage({ id: 3, state: 'Pressed' });
    expect([toggle.mock.calls.length, mini.mock.calls.length]).toEqual([2, 1]);

    teardown();
    expect(channel!.closed).toBe(true);
    await vi.waitFor(() => expect(unregisterCalls()).toBe(1));
  });

  it('registers the stored override', async () => {
    localStorage.setItem(SHORTCUTS_KEY, '{"toggle":"Alt+F9"}');
    await registerGlobalShortcuts(vi.fn(), vi.fn());
    expect(registered()).toEqual(['Alt+F9', 'CommandOrControl+Shift+M']);
  });

  it.each([{ override: '{"toggle":"Ctrl+Banana"}' }, { override: '{"mini":"Ctrl+Banana"}' }])(
    'a refused $override yields a teardown that does nothing',
    async ({ override }) => {
      localStorage.setItem(SHORTCUTS_KEY, override);
      host.refuse.add('Ctrl+Banana');
      const teardown = await registerGlobalShortcuts(vi.fn(), vi.fn());
      teardown();
      await new Promise((r) => setTimeout(r, 0));
      expect(unregisterCalls()).toBe(0);
    },
  );

  it('keeps a toggle taken before a refused mini working', async () => {
    host.refuse.add('CommandOrControl+Shift+M');
    const toggle = vi.fn();
    await registerGlobalShortcuts(toggle, vi.fn());
    host.channels[0]!.onmessage({ name: 'toggle', state: 'Pressed' });
    expect(toggle).toHaveBeenCalledTimes(1);
    expect(host.channels.map((c) => c.closed)).toEqual([false]);
  });
});

describe('acceleratorLabel', () => {
  it.each([
    ['CommandOrControl+Shift+V', false, 'Ctrl+Shift+V'],
    ['CommandOrControl+Shift+M', true, 'Cmd+Shift+M'],
    ['alt+f9', false, 'Alt+F9'],
    ['Super+Space', false, 'Super+Space'],
  ])('%s (mac %s) reads %s', (accelerator, mac, label) => {
    expect(acceleratorLabel(accelerator, mac)).toBe(label);
  });
});
