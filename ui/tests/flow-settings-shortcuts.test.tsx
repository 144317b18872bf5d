// The settings dialog's global shortcuts: the keys the desktop says each is bound to (or the accelerator
// where it says nothing), following its changes; the desktop's own dialog where it has one; and the line
// when they cannot work in this session, one text per reason, in the language in use.
import { fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { en, es } from '../text';
import { resetSessionStore } from './viewStore';
import { saveSettings } from '../shell/settings';

// The host's answer to "availability"; its watch channel, to push a change; whether "configure" works.
const host = vi.hoisted(() => ({
  answer: undefined as unknown,
  fails: false,
  configureFails: false,
  asked: [] as string[],
  watch: undefined as undefined | { onmessage: (m: unknown) => void },
}));
vi.mock('../host/bridge', () => ({
  Channel: class {
    constructor(public onmessage: (m: unknown) => void) {}
    close() {}
  },
  invoke: async (name: string, args: Record<string, unknown> = {}) => {
    host.asked.push(name);
    if (name === 'plugin:global-shortcut|configure') {
      if (host.configureFails) throw 'the desktop did not open its shortcuts dialog';
      return null;
    }
    if (host.fails) throw 'Command plugin:global-shortcut|availability not allowed by ACL';
    host.watch = args['handler'] as typeof host.watch;
    return host.answer;
  },
}));
vi.mock('../host/invokeCommand', () => ({ invokeCommand: vi.fn(async () => undefined) }));

// The dialog's modules afresh for each test: the shortcuts' watch lives as long as its document.
async function modules() {
  const [{ SettingsDialog }, text] = await Promise.all([import('../flows/SettingsDialog'), import('../text')]);
  return { SettingsDialog, textLayer: text.textLayer };
}

beforeEach(() => {
  vi.resetModules();
  resetSessionStore();
  host.asked.length = 0;
  host.fails = false;
  host.configureFails = false;
  host.watch = undefined;
  localStorage.clear();
});
afterEach(async () => {
  await (await modules()).textLayer().changeLanguage('en');
  localStorage.clear();
});

async function settledDialog(): Promise<Element> {
  const { SettingsDialog } = await modules();
  const { container } = render(<SettingsDialog onClose={() => undefined} onSettingsChange={() => saveSettings()} />);
  await waitFor(() => expect(host.asked).toEqual(['plugin:global-shortcut|availability']));
  await new Promise((r) => setTimeout(r, 0));
  return container;
}

const keys = (container: Element) =>
  ['toggle', 'mini'].map((id) => container.querySelector(`[data-shortcut="${id}"] kbd`)?.textContent);

describe('SettingsDialog on a session without global shortcuts', () => {
  it.each([
    ['wayland', en.settings.shortcutsWayland, es.settings.shortcutsWayland],
    ['xwayland', en.settings.shortcutsXwayland, es.settings.shortcutsXwayland],
    ['no_x11', en.settings.shortcutsNoX11, es.settings.shortcutsNoX11],
    ['portal_refused', en.settings.shortcutsPortalRefused, es.settings.shortcutsPortalRefused],
    ['portal_cancelled', en.settings.shortcutsPortalCancelled, es.settings.shortcutsPortalCancelled],
    ['portal_closed', en.settings.shortcutsPortalClosed, es.settings.shortcutsPortalClosed],
  ])('reason %s: one line saying so and why, in English and in Spanish', async (reason, english, spanish) => {
    host.answer = { available: false, reason, shortcuts: [] };
    const container = await settledDialog();
    await waitFor(() => expect(container.querySelector('[role="note"]')?.textContent).toBe(english));
    expect(english).toMatch(/^Global shortcuts are unavailable in this session: \S/);
    await (await modules()).textLayer().changeLanguage('es');
    await waitFor(() => expect(container.querySelector('[role="note"]')?.textContent).toBe(spanish));
    expect(spanish).toMatch(/^Los atajos globales no están disponibles en esta sesión: \S/);
    // The note sits in the shortcuts' own section, between the start at login and the language.
    const sections = [...container.querySelectorAll('section')];
    expect(sections.findIndex((el) => el.querySelector('[role="note"]'))).toBe(3);
    // What would be bound still shows, so the user knows what is missing.
    expect(keys(container)).toEqual(['Ctrl+Shift+V', 'Ctrl+Shift+M']);
  });

  it.each([
    ['shortcuts work', { available: true }, false],
    ['an unknown reason', { available: false, reason: 'moon' }, false],
    ['no answer', null, false],
    ['a refused question', undefined, true],
  ])('shows no line for %s', async (_what, answer, fails) => {
    host.answer = answer;
    host.fails = fails;
    const container = await settledDialog();
    expect(container.querySelector('[role="note"]')).toBeNull();
    expect(container.querySelector('#settings-shortcuts-change')).toBeNull();
    expect([...container.querySelectorAll('h3')].map((h) => h.textContent)).toEqual([
      'Sound Alerts',
      'Mini Overlay',
      'Startup',
      'Global Shortcuts',
      'Automatic sessions',
      'About',
    ]);
  });
});

describe('SettingsDialog with the shortcuts bound', () => {
  it('shows what the desktop bound, follows its changes, and falls back to the accelerator', async () => {
    localStorage.setItem('murmelo_shortcuts', '{"mini":"Alt+F9"}');
    host.answer = {
      available: true,
      service: 'portal',
      configurable: false,
      shortcuts: [
        { id: 'toggle', accelerator: 'CommandOrControl+Shift+V', trigger: 'Ctrl+Alt+V' },
        { id: 'mini', accelerator: 'Alt+F9', trigger: null },
      ],
    };
    const container = await settledDialog();
    await waitFor(() => expect(keys(container)).toEqual(['Ctrl+Alt+V', 'Alt+F9']));
    host.watch!.onmessage({
      available: true,
      configurable: false,
      shortcuts: [
        { id: 'toggle', accelerator: 'CommandOrControl+Shift+V', trigger: '' },
        { id: 'mini', accelerator: 'Alt+F9', trigger: 'Meta+M' },
      ],
    });
    // An empty trigger: the user left it unbound in the desktop's dialog.
    await waitFor(() => expect(keys(container)).toEqual([en.settings.shortcutUnset, 'Meta+M']));
  });

  it.each([
    { fails: false, alert: false },
    { fails: true, alert: true },
  ])('opens the desktop dialog where it has one (fails: $fails)', async ({ fails, alert }) => {
    host.configureFails = fails;
    host.answer = { available: true, service: 'portal', configurable: true, shortcuts: [] };
    const container = await settledDialog();
    const button = await waitFor(() => {
      const b = container.querySelector('#settings-shortcuts-change');
      expect(b?.textContent).toBe(en.settings.shortcutsChange);
      return b!;
    });
    fireEvent.click(button);
    await waitFor(() => expect(host.asked).toContain('plugin:global-shortcut|configure'));
    await new Promise((r) => setTimeout(r, 0));
    expect(container.querySelector('[role="alert"]')?.textContent ?? null).toBe(
      alert ? en.settings.shortcutsChangeError : null,
    );
  });
});
