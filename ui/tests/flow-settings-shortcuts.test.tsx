// The settings dialog's line when global shortcuts cannot work in this session: one text per reason the
// host gives, in the language in use, and silence when they work or the host cannot tell.
import { render, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SettingsDialog } from '../flows/SettingsDialog';
import { en, es, textLayer } from '../text';
import { resetSessionStore } from './viewStore';

const host = vi.hoisted(() => ({ answer: undefined as unknown, fails: false, asked: [] as string[] }));
vi.mock('../host/bridge', () => ({
  invoke: async (name: string) => {
    host.asked.push(name);
    if (host.fails) throw 'Command plugin:global-shortcut|availability not allowed by ACL';
    return host.answer;
  },
}));
vi.mock('../host/invokeCommand', () => ({ invokeCommand: vi.fn(async () => undefined) }));

beforeEach(() => {
  resetSessionStore();
  host.asked.length = 0;
  host.fails = false;
});
afterEach(() => textLayer().changeLanguage('en'));

async function settledDialog(): Promise<Element> {
  const { container } = render(<SettingsDialog onClose={() => undefined} />);
  await waitFor(() => expect(host.asked).toEqual(['plugin:global-shortcut|availability']));
  await Promise.resolve();
  return container;
}

describe('SettingsDialog on a session without global shortcuts', () => {
  it.each([
    ['wayland', en.settings.shortcutsWayland, es.settings.shortcutsWayland],
    ['xwayland', en.settings.shortcutsXwayland, es.settings.shortcutsXwayland],
    ['no_x11', en.settings.shortcutsNoX11, es.settings.shortcutsNoX11],
  ])('reason %s: one line saying so and why, in English and in Spanish', async (reason, english, spanish) => {
    host.answer = { available: false, reason };
    const container = await settledDialog();
    await waitFor(() => expect(container.querySelector('[role="note"]')?.textContent).toBe(english));
    expect(english).toMatch(/^Global shortcuts are unavailable in this session: \S/);
    await textLayer().changeLanguage('es');
    await waitFor(() => expect(container.querySelector('[role="note"]')?.textContent).toBe(spanish));
    expect(spanish).toMatch(/^Los atajos globales no están disponibles en esta sesión: \S/);
    // The note sits with the other sections, between the start at login and the version.
    const sections = [...container.querySelectorAll('section')];
    expect(sections.findIndex((el) => el.querySelector('[role="note"]'))).toBe(3);
  });

  it.each([
    ['shortcuts work', { available: true }, false],
    ['an unknown reason', { available: false, reason: 'moon' }, false],
    ['no answer', null, false],
    ['a refused question', undefined, true],
  ])('shows nothing for %s', async (_what, answer, fails) => {
    host.answer = answer;
    host.fails = fails;
    const container = await settledDialog();
    await new Promise((r) => setTimeout(r, 0));
    expect(container.querySelector('[role="note"]')).toBeNull();
    expect([...container.querySelectorAll('.heading')].map((h) => h.textContent)).toEqual([
      'Sound Alerts',
      'Mini Overlay',
      'Startup',
      'Automatic sessions',
      'About',
    ]);
  });
});
