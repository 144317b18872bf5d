// The real app on a desktop whose panel shows tray icons through StatusNotifierItem over the session bus
// (XFCE's panel here; KDE, GNOME's AppIndicator extension and Cinnamon speak the same): the item registers,
// its tooltip and icon follow the session, Activate and the exported menu's items do what the tray's do, and
// a close hides to this tray, or ends the application once no tray is left. The icons at two zones and the
// panel go to test-output/status-notifier/ for a look by eye.
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makeAudioFixtures, type AudioFixtures } from '../../ui/browser-tests/fixtures';
import { distance, readScreen, writePng, type Image } from './framebuffer';
import { App, Display, Home, leaveWizard, micFrom, pressUntilShown, waitFor } from './harness';
import { waitForBar } from './hostBar';
import { en } from '../../ui/text/en';
import { ja } from '../../ui/text/ja';
import { ru } from '../../ui/text/ru';
import { StatusBus, pixel, type Pixmap } from './statusNotifier';
import { closeWindow, exitStatus, isBar, isNormal, MENU, storedPosition, ZONE_COLOURS } from './trayHost';

const SHOTS = resolve(__dirname, '../../test-output/status-notifier');

let display: Display;
let bus: StatusBus;
const homes: Home[] = [];
const apps: App[] = [];
let audio: AudioFixtures;
let audioDir = '';

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  audioDir = mkdtempSync(join(tmpdir(), 'murmelo-sni-audio-'));
  audio = makeAudioFixtures(audioDir);
  display = await Display.start({ framebuffer: true });
  bus = await StatusBus.start(display, { panel: true });
});

afterAll(async () => {
  for (const a of apps.splice(0)) await a.kill();
  await bus?.stop();
  await display?.stop();
  homes.forEach((h) => h.remove());
  if (audioDir) rmSync(audioDir, { recursive: true, force: true });
});

async function launch(on: { display: Display; bus: StatusBus }, wav: string): Promise<{ app: App; home: Home }> {
  const home = new Home();
  homes.push(home);
  const app = await App.start(on.display, home, { ...micFrom(wav), ...on.bus.env() });
  apps.push(app);
  return { app, home };
}

async function done(app: App): Promise<void> {
  await app.kill();
  apps.splice(apps.indexOf(app), 1);
}

/** The pixmap over the panel's dark face, as RGB for the colour checks and the saved crops. */
function flatten(p: Pixmap): Image {
  const rgb = Buffer.alloc(p.width * p.height * 3);
  for (let y = 0; y < p.height; y++)
    for (let x = 0; x < p.width; x++) {
      const { r, g, b, a } = pixel(p, x, y);
      const o = (y * p.width + x) * 3;
      [rgb[o], rgb[o + 1], rgb[o + 2]] = [r, g, b].map((c) => Math.round((c * a) / 255));
    }
  return { width: p.width, height: p.height, rgb };
}

/** The zone whose colour the icon's outer ring shows: the ring is the outer tenth of the pixmap. */
function ringZone(p: Pixmap): string | undefined {
  const band = Math.max(1, Math.floor(p.width / 20));
  const ring: { r: number; g: number; b: number }[] = [];
  // Along the middle of each edge, clear of the rounded corners.
  for (let i = Math.floor(p.width * 0.3); i < p.width * 0.7; i++)
    for (let d = 0; d < band; d++)
      ring.push(pixel(p, i, d), pixel(p, i, p.height - 1 - d), pixel(p, d, i), pixel(p, p.width - 1 - d, i));
  for (const [zone, colour] of Object.entries(ZONE_COLOURS))
    if (ring.filter((c) => distance(c, colour) < 60).length >= ring.length / 2) return zone;
  return undefined;
}

describe('with a StatusNotifierItem panel', () => {
  it('registers the item with the menu "Open", "Mini Mode", "Quit"; its tooltip and icon follow zone and clock', async () => {
    const { app } = await launch({ display, bus }, audio.silenceThenLoud);
    await leaveWizard(app);
    const item = await bus.item();
    expect(await item.property('Status')).toBe('Active');
    expect(await item.property('Category')).toBe('ApplicationStatus');

    const entries = await item.menuEntries();
    expect(entries.map((e) => e.label)).toEqual([...MENU]);
    for (const e of entries) expect(e).toMatchObject({ enabled: true, visible: true, type: 'standard', children: 0 });

    expect((await item.toolTip()).title).toBe('Murmelo');
    const idle = await item.iconPixmaps();
    expect(idle.length).toBeGreaterThan(0);
    expect(ringZone(idle[0]!)).toBeUndefined();
    writePng(join(SHOTS, 'idle.png'), flatten(idle[0]!), 2);

    await pressUntilShown(app.page, '.btn-start', '.warmup-section');
    await app.page.click('.btn-start');
    // Two seconds of silence, then four loud ones, over and over. A zone counts as seen once the tooltip and
    // the icon read over the bus agree on it.
    const seen = new Map<string, { tips: Set<string>; icon: Pixmap }>();
    await waitFor(
      'the SILENT and TOO_LOUD items, each with the clock moving',
      async () => {
        const before = (await item.toolTip()).title;
        const icon = (await item.iconPixmaps())[0]!;
        const after = (await item.toolTip()).title;
        const zone = ringZone(icon);
        const name = zone === 'TOO_LOUD' ? 'TOO LOUD' : zone;
        if (zone && before === after && before.startsWith(`${name} · `)) {
          const s = seen.get(zone) ?? { tips: new Set<string>(), icon };
          s.tips.add(before);
          seen.set(zone, s);
        }
        const ready = (z: string) => (seen.get(z)?.tips.size ?? 0) >= 2;
        return ready('SILENT') && ready('TOO_LOUD') ? true : undefined;
      },
      60_000,
    );
    for (const [zone, { tips, icon }] of seen) {
      const name = zone === 'TOO_LOUD' ? 'TOO LOUD' : zone;
      for (const tip of tips) expect(tip).toMatch(new RegExp(`^${name} · \\d\\d:\\d\\d · limit 70$`));
      writePng(join(SHOTS, `${zone}.png`), flatten(icon), 2);
    }
    const silent = seen.get('SILENT')!.icon;
    const loud = seen.get('TOO_LOUD')!.icon;
    expect(silent.argb.equals(loud.argb)).toBe(false);

    // The panel as a user sees it, the icon in its status tray.
    writePng(join(SHOTS, 'panel.png'), readScreen(display.framebuffer!, 0, 0, 320, 31), 3);

    await app.page.click('.btn-stop');
    await waitFor('the idle item again', async () =>
      (await item.toolTip()).title === 'Murmelo' && ringZone((await item.iconPixmaps())[0]!) === undefined
        ? true
        : undefined,
    );
    await done(app);
  });

  it('Activate and "Open" show the hidden window where it was; a close hides it to this tray', async () => {
    const { app, home } = await launch({ display, bus }, audio.silence);
    await leaveWizard(app);
    const placed = await app.windowWhere('the placed window', isNormal);
    const item = await bus.item();

    await closeWindow(app);
    expect(app.process.exitCode).toBe(null);
    expect(storedPosition(home)).toEqual([placed.x, placed.y]);
    await item.activate();
    const back = await app.windowWhere('the window shown by Activate', isNormal);
    expect([back.id, back.x, back.y]).toEqual([placed.id, placed.x, placed.y]);

    await closeWindow(app);
    await item.click('Open');
    await app.windowWhere('the window shown by "Open"', (g) => isNormal(g) && g.x === placed.x && g.y === placed.y);
    await done(app);
  });

  it('"Mini Mode" toggles, also on a hidden window; "Quit" exits 0 and saves the last position', async () => {
    const { app, home } = await launch({ display, bus }, audio.silence);
    await leaveWizard(app);
    await app.windowWhere('the placed window', isNormal);
    const item = await bus.item();

    await item.click('Mini Mode');
    await waitForBar(app);
    await app.windowWhere('the bar', (g) => isBar(g) && g.x === 1920 - 296 && g.y === 16);
    await item.click('Mini Mode');
    await app.page.waitForSelector('.app');
    await app.windowWhere('the normal window, centred', (g) => isNormal(g) && g.x === 750 && g.y === 230);

    await closeWindow(app);
    await item.click('Mini Mode');
    await waitForBar(app);
    const bar = await app.windowWhere('the bar from a hidden window', (g) => isBar(g) && g.x === 1920 - 296);

    await item.click('Quit');
    expect(await exitStatus(app)).toBe(0);
    apps.splice(apps.indexOf(app), 1);
    expect(storedPosition(home)).toEqual([bar.x, bar.y]);
  });

  it('reads the menu in the language chosen in Settings at once, its items still acting, and from the next start', async () => {
    const { app, home } = await launch({ display, bus }, audio.silence);
    await leaveWizard(app);
    const item = await bus.item();
    const labels = async () => (await item.menuEntries()).map((e) => e.label);
    const menuIn = (cat: typeof ja) => [cat.host.open, cat.app.miniMode, cat.host.quit];
    expect(await labels()).toEqual([...MENU]);

    await pressUntilShown(app.page, `.footer-actions ::-p-text(${en.settings.link})`, '#settings-language');
    for (const [code, cat] of [
      ['ja', ja],
      ['ru', ru],
    ] as const) {
      await app.page.select('#settings-language', code);
      await waitFor(`the menu in ${code}`, async () =>
        (await labels()).join('|') === menuIn(cat).join('|') ? true : undefined,
      );
    }
    await app.page.keyboard.press('Escape');
    await item.click(ru.app.miniMode);
    await waitForBar(app);
    await item.click(ru.host.quit);
    expect(await exitStatus(app)).toBe(0);
    apps.splice(apps.indexOf(app), 1);

    const again = await App.start(display, home, { ...micFrom(audio.silence), ...bus.env() });
    apps.push(again);
    // The item of the process that quit may still be listed for a moment.
    await waitFor('the Russian menu at the next start', async () => {
      const entries = await (await bus.item()).menuEntries().catch(() => []);
      return entries.map((e) => e.label).join('|') === menuIn(ru).join('|') ? true : undefined;
    });
    await done(again);
  });

  it('once the panel has gone, a close ends the application', async () => {
    const { app } = await launch({ display, bus }, audio.silence);
    await leaveWizard(app);
    await app.windowWhere('the placed window', isNormal);
    await bus.item();
    await bus.stopPanel();
    await closeWindow(app);
    expect(await exitStatus(app)).toBe(0);
    apps.splice(apps.indexOf(app), 1);
  });
});

describe('on a session bus without a tray', () => {
  let bare: Display;
  let quiet: StatusBus;
  beforeAll(async () => {
    bare = await Display.start();
    quiet = await StatusBus.start(bare, { panel: false });
  });
  afterAll(async () => {
    await quiet?.stop();
    await bare?.stop();
  });

  it('a close saves the position and ends the application with status 0', async () => {
    const { app, home } = await launch({ display: bare, bus: quiet }, audio.silence);
    const w = await app.windowWhere('the placed window', isNormal);
    await closeWindow(app);
    expect(await exitStatus(app)).toBe(0);
    apps.splice(apps.indexOf(app), 1);
    expect(storedPosition(home)).toEqual([w.x, w.y]);
  });
});
