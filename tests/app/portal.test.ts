// Global shortcuts on a Wayland desktop through the desktop portal: the real xdg-desktop-portal on a bus of
// the test's own, with our backend behind it playing the desktop and the user. The session looks like
// Wayland to the app as a desktop session announces it (XDG_SESSION_TYPE, WAYLAND_DISPLAY) while its window
// stays on the X server, as it would through Xwayland.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { App, Display, Home, leaveWizard, micFrom, pressUntilShown, waitFor } from './harness';
import { waitForMiniMode } from './hostBar';
import { NewerPortal, PortalDesktop, type Call, type Dialect } from './portal';
import { skipBecause } from './skip';
import { isBar, isNormal } from './trayHost';
import { en } from '../../ui/text/en';

const SHOTS = join(resolve(__dirname, '../..'), 'test-output/portal');
const WAYLAND = { XDG_SESSION_TYPE: 'wayland', WAYLAND_DISPLAY: 'wayland-murmelo-none' };

let display: Display;
let audioDir = '';
const apps: App[] = [];
const desktops: { stop(): Promise<void> }[] = [];
const homes: Home[] = [];

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  // A quiet microphone: the sessions here only need to start and stop.
  audioDir = mkdtempSync(join(tmpdir(), 'murmelo-portal-audio-'));
  execFileSync('sox', ['-n', '-r', '48000', '-c', '1', '-b', '16', join(audioDir, 'silence.wav'), 'trim', '0', '3']);
  display = await Display.start();
});

afterEach(async () => {
  for (const app of apps.splice(0)) await app.kill();
  for (const d of desktops.splice(0)) await d.stop();
  for (const h of homes.splice(0)) h.remove();
});

afterAll(async () => {
  await display?.stop();
  if (audioDir) rmSync(audioDir, { recursive: true, force: true });
});

async function desktop(dialect: Dialect): Promise<PortalDesktop> {
  const d = await PortalDesktop.start(dialect);
  desktops.push(d);
  return d;
}

async function launch(env: Record<string, string>): Promise<App> {
  const home = new Home();
  homes.push(home);
  const app = await App.start(display, home, { ...micFrom(join(audioDir, 'silence.wav')), ...WAYLAND, ...env });
  apps.push(app);
  return app;
}

function callsOf(d: PortalDesktop, method: Call['method']): Call[] {
  return d.calls.filter((c) => c.method === method);
}

async function openSettings(app: App): Promise<void> {
  await pressUntilShown(app.page, '.footer-actions ::-p-text(Settings)', '[role="dialog"]');
}

/** The keys the settings dialog shows for each shortcut, once they read as expected. */
async function shownKeys(
  app: App,
  expected: { toggle: string; mini: string },
): Promise<{ toggle: string; mini: string }> {
  const read = () =>
    app.page.evaluate(() => {
      const keys = (id: string) =>
        document.querySelector(`[role="dialog"] [data-shortcut="${id}"] kbd`)?.textContent ?? '';
      return { toggle: keys('toggle'), mini: keys('mini') };
    });
  return waitFor(`the shortcuts shown as ${JSON.stringify(expected)}`, async () => {
    const now = await read();
    return now.toggle === expected.toggle && now.mini === expected.mini ? now : undefined;
  }).catch(async (e: unknown) => {
    throw new Error(`${String(e)}; shown: ${JSON.stringify(await read())}`);
  });
}

/** The settings dialog with its shortcuts section scrolled into view, as a user sees it there. */
async function shootShortcuts(app: App, name: string): Promise<void> {
  await app.page.$eval('[role="dialog"] section[aria-labelledby="settings-shortcuts"]', (el) =>
    el.scrollIntoView({ block: 'end' }),
  );
  await (await app.page.$('[role="dialog"]'))!.screenshot({ path: join(SHOTS, name) });
}

async function shortcutsNote(app: App): Promise<string> {
  return waitFor('the shortcuts note', () =>
    app.page.evaluate(() => document.querySelector('[role="dialog"] [role="note"]')?.textContent ?? undefined),
  );
}

describe('a desktop whose portal binds the shortcuts', () => {
  it('binds both with their ids, descriptions and triggers, and each press does what the key does', async () => {
    const d = await desktop('bind');
    // The user bound the toggle to something else in the desktop's dialog.
    d.userTriggers.set('toggle', 'Ctrl+Alt+V');
    const app = await launch(d.env());
    await leaveWizard(app);

    const bind = await waitFor('BindShortcuts', async () => callsOf(d, 'BindShortcuts')[0]);
    expect(bind.shortcuts).toEqual([
      { id: 'toggle', description: en.settings.shortcutToggle, preferred_trigger: 'CTRL+SHIFT+v' },
      { id: 'mini', description: en.settings.shortcutMini, preferred_trigger: 'CTRL+SHIFT+m' },
    ]);
    const [create] = callsOf(d, 'CreateSession');
    // The fixed token names the session, so a desktop keeps the user's bindings across restarts.
    expect(create!.session).toMatch(/\/session\/[0-9_]+\/com_quillfen_murmelo$/);
    expect(bind.session).toBe(create!.session);
    expect(callsOf(d, 'CreateSession')).toHaveLength(1);
    const window = await app.windowWhere('the main window', isNormal);
    expect(bind.parentWindow).toBe(`x11:${Number(window.id).toString(16)}`);

    // What the desktop answered, not what was asked, is what the settings show; a rebinding follows.
    await openSettings(app);
    await shownKeys(app, { toggle: 'Ctrl+Alt+V', mini: 'Ctrl+Shift+M' });
    expect(await app.page.$('[role="dialog"] [role="note"]')).toBeNull();
    // The Debian portal is version 1: no dialog of the desktop's own to offer.
    expect(await app.page.$('#settings-shortcuts-change')).toBeNull();
    d.rebind('mini', 'Meta+M');
    await shownKeys(app, { toggle: 'Ctrl+Alt+V', mini: 'Meta+M' });
    await shootShortcuts(app, 'settings-portal-shortcuts.png');
    await app.page.click('[role="dialog"] button[aria-label="Close"]');
    await app.page.waitForSelector('[role="dialog"]', { hidden: true });

    d.press('mini');
    await waitForMiniMode(app);
    await app.windowWhere('the bar', isBar);
    d.press('mini');
    await app.page.waitForSelector('.app');
    await app.windowWhere('the normal window', isNormal);

    // Idle: the toggle prepares the warm-up; while a session runs it stops it. A desktop that sends no
    // Deactivated still gives one action per activation.
    d.press('toggle', false);
    await app.page.waitForSelector('.warmup-section');
    await app.page.click('.btn-start');
    await app.page.waitForSelector('.btn-stop');
    d.press('toggle', false);
    await app.page.waitForSelector('.btn-start', { timeout: 10_000 });
    expect(await app.page.$('.btn-stop')).toBeNull();
  });

  it('registers on a desktop that takes the shortcuts only from the session options, as Plasma 5.27 does', async (ctx) => {
    const d = await desktop('options');
    if (!(await d.passesSessionShortcuts())) {
      skipBecause(
        ctx,
        "this portal passes on only CreateSession's tokens, so no desktop can take shortcuts from there",
      );
    }
    const app = await launch(d.env());
    await leaveWizard(app);
    await waitFor('BindShortcuts', async () => callsOf(d, 'BindShortcuts')[0]);
    expect(callsOf(d, 'CreateSession')[0]!.options?.['shortcuts']).toEqual([
      ['toggle', { description: en.settings.shortcutToggle, preferred_trigger: 'CTRL+SHIFT+v' }],
      ['mini', { description: en.settings.shortcutMini, preferred_trigger: 'CTRL+SHIFT+m' }],
    ]);
    await waitFor('both bound', async () => (d.openSession()?.ids.length === 2 ? true : undefined));
    d.press('mini');
    await waitForMiniMode(app);
  });

  it('keeps its session across a reload of the page, and ends it when the app quits', async () => {
    const d = await desktop('bind');
    const app = await launch(d.env());
    await leaveWizard(app);
    await waitFor('both bound', async () => (d.openSession()?.ids.length === 2 ? true : undefined));
    const registered = async () => {
      const { value } = await app.invoke('plugin:global-shortcut|availability');
      const list = (value as { shortcuts?: { trigger: string | null }[] }).shortcuts ?? [];
      return list.length === 2 && list.every((s) => s.trigger) ? true : undefined;
    };
    await waitFor('the shortcuts registered', registered);

    // A reloaded page registers the same two again: the desktop is not asked a second time.
    await app.page.reload();
    await leaveWizard(app);
    await waitFor('the shortcuts registered again', registered);
    expect([callsOf(d, 'CreateSession').length, callsOf(d, 'BindShortcuts').length]).toEqual([1, 1]);
    d.press('mini');
    await waitForMiniMode(app);

    expect(await app.quit()).toBe(0);
    await waitFor('the session closed', async () => (callsOf(d, 'Close').length === 1 ? true : undefined));
  });
  it('binds a later registration together with the ones already bound', async () => {
    const d = await desktop('bind');
    const app = await launch(d.env());
    await leaveWizard(app);
    await waitFor('both bound', async () => (d.openSession()?.ids.length === 2 ? true : undefined));
    const answer = await app.page.evaluate(() => {
      const b = window.__murmeloBridge!;
      const w = window as unknown as { __extra: unknown[] };
      w.__extra = [];
      return b
        .invoke('plugin:global-shortcut|register', {
          shortcuts: [{ accelerator: 'Shift+Alt+K', id: 'extra', description: 'Extra' }],
          handler: new b.Channel((e) => w.__extra.push(e)),
        })
        .then(
          () => 'ok',
          (e: unknown) => String(e),
        );
    });
    expect(answer).toBe('ok');
    // A session binds once: a new one holds all three.
    expect(callsOf(d, 'BindShortcuts').map((c) => c.shortcuts?.map((s) => s.id))).toEqual([
      ['toggle', 'mini'],
      ['toggle', 'mini', 'extra'],
    ]);
    expect(callsOf(d, 'Close')).toHaveLength(1);
    d.press('extra');
    await waitFor('the extra press', async () =>
      (await app.page.evaluate(() => (window as unknown as { __extra: unknown[] }).__extra.length)) === 2
        ? true
        : undefined,
    );
    d.press('mini');
    await waitForMiniMode(app);
  });

  it('says so when the portal goes away, in the dialog already open', async () => {
    const d = await desktop('bind');
    const app = await launch(d.env());
    await leaveWizard(app);
    await waitFor('both bound', async () => (d.openSession()?.ids.length === 2 ? true : undefined));
    await openSettings(app);
    await shownKeys(app, { toggle: 'Ctrl+Shift+V', mini: 'Ctrl+Shift+M' });
    await d.endPortal();
    expect(await shortcutsNote(app)).toBe(en.settings.shortcutsPortalClosed);
    expect(app.process.exitCode).toBe(null);
  });
});

describe('a newer portal: interface version 2 and the host registry', () => {
  it('hears the app id first, the answers before the replies, and "Change…" opens the desktop dialog', async () => {
    const p = await NewerPortal.start();
    desktops.push(p);
    const app = await launch(p.env());
    await leaveWizard(app);
    await waitFor('BindShortcuts', async () => p.called('BindShortcuts')[0]);
    // First on its connection, which makes every shortcuts call after it (Qt asks the portal things of its
    // own on another).
    const register = p.calls.find((c) => c.member === 'org.freedesktop.host.portal.Registry.Register')!;
    expect(register.body).toEqual(['com.quillfen.murmelo', {}]);
    expect(p.calls.find((c) => c.sender === register.sender)).toBe(register);
    const shortcuts = p.calls.filter((c) => c.member.startsWith('org.freedesktop.portal.GlobalShortcuts.'));
    expect(shortcuts.map((c) => c.sender)).toEqual(shortcuts.map(() => register.sender));

    // The keys shown came in the Response, sent before the call's reply.
    await openSettings(app);
    await shownKeys(app, { toggle: 'Control+Shift+V', mini: 'Control+Shift+M' });
    await shootShortcuts(app, 'settings-portal-change.png');
    await app.page.click('#settings-shortcuts-change');
    const configure = await waitFor('ConfigureShortcuts', async () => p.called('ConfigureShortcuts')[0]);
    expect(p.called('CreateSession')).toHaveLength(1);
    const session = p.called('BindShortcuts')[0]![0] as string;
    const window = await app.windowWhere('the main window', isNormal);
    expect(configure).toEqual([session, `x11:${Number(window.id).toString(16)}`, {}]);
    expect(await app.page.$('[role="dialog"] [role="alert"]')).toBeNull();

    await app.page.click('[role="dialog"] button[aria-label="Close"]');
    p.press('mini');
    await waitForMiniMode(app);
  });
});

describe('a desktop without the shortcuts', () => {
  it.each([
    { dialect: 'refuse' as const, note: en.settings.shortcutsPortalRefused },
    { dialect: 'cancel' as const, note: en.settings.shortcutsPortalCancelled },
    // The portal runs but no backend offers the interface: the X11 grabs through Xwayland are what is left.
    { dialect: 'none' as const, note: en.settings.shortcutsXwayland },
  ])('$dialect: says so in the one line, and the rest works', async ({ dialect, note }) => {
    const d = await desktop(dialect);
    const app = await launch(d.env());
    await leaveWizard(app);
    if (dialect !== 'none') await waitFor('BindShortcuts', async () => callsOf(d, 'BindShortcuts')[0]);
    await openSettings(app);
    expect(await shortcutsNote(app)).toBe(note);
    if (dialect === 'cancel') {
      await shootShortcuts(app, 'settings-portal-cancelled.png');
    }
    await app.page.click('[role="dialog"] button[aria-label="Close"]');
    await app.page.waitForSelector('[role="dialog"]', { hidden: true });
    await app.page.click('.btn-mini');
    await waitForMiniMode(app);
    expect(app.process.exitCode).toBe(null);
  });

  it('with no session bus at all, keeps the X11 grabs and says why they fall short', async () => {
    const app = await launch({ DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/bus' });
    expect(await app.invoke('plugin:global-shortcut|availability')).toMatchObject({
      ok: true,
      value: { available: false, reason: 'xwayland', service: 'x11' },
    });
    expect(app.process.exitCode).toBe(null);
  });
});
