// On a Wayland desktop (weston headless with Xwayland, Qt's Wayland plugin installed) the app runs through
// Xwayland unless the user chose Qt's platform: an X11 window, the bar asking for its corner, the settings
// dialog saying why global shortcuts cannot work there without a portal, and the portal taking them on
// Wayland itself. Weston's window manager keeps X11 windows where it put them (GNOME's and KDE's move them as
// asked), so the corner shows in the position the bar gives the window manager, not in where weston leaves it.
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { App, Display, Home, leaveWizard, pressUntilShown, waitFor } from './harness';
import { PortalDesktop } from './portal';
import { WaylandSession } from './waylandSession';
import { en } from '../../ui/text/en';

const SHOTS = join(resolve(__dirname, '../..'), 'test-output/wayland');
// The platform is the user's to choose; these tests decide it per launch.
delete process.env['QT_QPA_PLATFORM'];

let home: Home;
let session: WaylandSession;
const apps: App[] = [];

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  home = new Home();
  session = await WaylandSession.start(home);
});

afterEach(async () => {
  for (const app of apps.splice(0)) await app.kill();
});

afterAll(async () => {
  await session?.stop();
  home?.remove();
});

async function launch(extra: Record<string, string> = {}): Promise<App> {
  const app = await App.start(session.x, home, { ...session.env(), ...extra });
  apps.push(app);
  return app;
}

/** The settings dialog with its shortcuts section scrolled into view. */
async function shootShortcuts(app: App, name: string): Promise<void> {
  await app.page.$eval('[role="dialog"] section[aria-labelledby="settings-shortcuts"]', (el) =>
    el.scrollIntoView({ block: 'end' }),
  );
  await (await app.page.$('[role="dialog"]'))!.screenshot({ path: join(SHOTS, name) });
}

async function settingsNote(app: App): Promise<string> {
  await pressUntilShown(app.page, '.footer-actions ::-p-text(Settings)', '[role="dialog"]');
  return waitFor('the shortcuts note', () =>
    app.page.evaluate(() => document.querySelector('[role="dialog"] [role="note"]')?.textContent ?? undefined),
  );
}

describe('a Wayland session', () => {
  it('runs the app as an X11 window whose "Mini Mode" bar takes its corner; the settings say shortcuts are out', async () => {
    const app = await launch();
    await leaveWizard(app);
    const normal = await app.windowWhere('the X11 window', (g) => g.width === 420 && g.height === 620 && g.viewable);
    expect(normal.id).toMatch(/^\d+$/);

    expect(await settingsNote(app)).toBe(en.settings.shortcutsXwayland);
    await shootShortcuts(app, 'settings-shortcuts-unavailable.png');
    await app.page.click('[role="dialog"] button[aria-label="Close"]');
    await app.page.waitForSelector('[role="dialog"]', { hidden: true });

    await app.page.click('.btn-mini');
    // The bar grows to 84 while its sponsor row shows.
    const bar = await app.windowWhere(
      'the bar',
      (g) => g.width === 280 && (g.height === 44 || g.height === 84) && !g.decorated,
    );
    expect(bar.id).toBe(normal.id);
    await waitFor('the bar placed at the top-right corner', async () => {
      const hints = await session.x.x('xprop', '-id', bar.id, 'WM_NORMAL_HINTS');
      return hints.includes(`user specified location: ${1920 - 296}, 16`) ? true : undefined;
    });
  });

  it('keeps the platform the user chose: on Wayland itself there is no X11 window, and shortcuts say why', async () => {
    const app = await launch({ QT_QPA_PLATFORM: 'wayland' });
    // Weston's headless seat gives a Wayland client no pointer to click with: ask the host directly.
    expect(await app.invoke('plugin:global-shortcut|availability')).toMatchObject({
      ok: true,
      value: { available: false, reason: 'wayland' },
    });
    const x11 = (await session.x.x('xdotool', 'search', '--name', '^Murmelo$').catch(() => '')).trim();
    expect(x11).toBe('');
    expect(app.process.exitCode).toBe(null);
  });

  it('on Wayland itself takes the shortcuts through the desktop portal, with no window to name', async () => {
    const desktop = await PortalDesktop.start('bind');
    try {
      const app = await launch({ QT_QPA_PLATFORM: 'wayland', ...desktop.env() });
      const bind = await waitFor('BindShortcuts', async () => desktop.calls.find((c) => c.method === 'BindShortcuts'));
      expect(bind.shortcuts?.map((s) => s.id)).toEqual(['toggle', 'mini']);
      // A Wayland window has no identifier a portal takes without xdg-foreign.
      expect(bind.parentWindow).toBe('');
      expect(await app.invoke('plugin:global-shortcut|availability')).toMatchObject({
        ok: true,
        value: { available: true, service: 'portal' },
      });
      // The keys reach the page, which no X11 grab could do here.
      await waitFor('both bound', async () => (desktop.openSession()?.ids.length === 2 ? true : undefined));
      // Without a pointer on weston's headless seat, the wizard is left through the page itself.
      const skip = await app.page.waitForSelector('[data-step="intro"] ::-p-text(Skip Setup)', { timeout: 20_000 });
      await skip!.evaluate((el) => (el as HTMLElement).click());
      await app.page.waitForSelector('.app');
      desktop.press('mini');
      await app.page.waitForSelector('[class*="_zoneBadge_"]');
    } finally {
      await desktop.stop();
    }
  });
});

describe('an X11 session', () => {
  it('stays on X11 with shortcuts available, and the settings dialog says nothing about them', async () => {
    const display = await Display.start();
    const x11Home = new Home();
    try {
      const app = await App.start(display, x11Home);
      apps.push(app);
      expect(await app.invoke('plugin:global-shortcut|availability')).toMatchObject({
        ok: true,
        value: { available: true, service: 'x11' },
      });
      await leaveWizard(app);
      await pressUntilShown(app.page, '.footer-actions ::-p-text(Settings)', '[role="dialog"]');
      // One more round trip, answered after the dialog's own question.
      await app.invoke('plugin:global-shortcut|availability');
      await app.page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
      expect(await app.page.$('[role="dialog"] [role="note"]')).toBeNull();
      // The X server says nothing of bindings: the keys shown are the accelerators taken.
      const keys = await app.page.$$eval('[role="dialog"] [data-shortcut] kbd', (els) => els.map((e) => e.textContent));
      expect(keys).toEqual(['Ctrl+Shift+V', 'Ctrl+Shift+M']);
      expect(await app.page.$('#settings-shortcuts-change')).toBeNull();
      await shootShortcuts(app, 'settings-shortcuts-x11.png');
    } finally {
      for (const app of apps.splice(0)) await app.kill();
      await display.stop();
      x11Home.remove();
    }
  });
});
