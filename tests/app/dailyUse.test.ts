// Daily use with a tray host: the login switch writes and removes the autostart entry, a start with the
// hidden option stays in the tray until "Open" shows the wizard, and the tray icon and its tooltip follow the
// session's zone. Crops of the icon go to test-output/tray-zone/ for a look by eye.
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { distance, pixels, readScreen, writePng, type Image } from './framebuffer';
import {
  APP,
  App,
  Display,
  Home,
  leaveWizard,
  micFrom,
  pressUntilShown,
  waitFor,
  type WindowGeometry,
  useAppFixtures,
} from './harness';
import { chooseFromTray, trayIcon, ZONE_COLOURS } from './trayHost';

const run = promisify(execFile);
const SHOTS = resolve(__dirname, '../../test-output/tray-zone');
const ENTRY = 'com.quillfen.murmelo.desktop';
const fx = useAppFixtures('daily', () => Display.start({ tray: true, framebuffer: true }));

beforeAll(() => {
  mkdirSync(SHOTS, { recursive: true });
});

async function launch(wav: string, args: string[] = []): Promise<{ app: App; home: Home }> {
  const home = new Home();
  fx.homes.push(home);
  const app = await App.start(fx.display, home, micFrom(wav), APP, args);
  fx.apps.push(app);
  return { app, home };
}

const isNormal = (g: WindowGeometry) => g.width === 420 && g.height === 620 && g.decorated;

interface TrayState {
  look: string;
  tooltip: string;
}

async function trayState(app: App): Promise<TrayState> {
  const answer = await app.invoke('get_tray_state');
  expect(answer.ok).toBe(true);
  return answer.value as TrayState;
}

/** The tray icon as the screen shows it. */
async function iconImage(icon: string): Promise<Image> {
  const info = await fx.display.x('xwininfo', '-id', icon);
  const num = (label: string) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)![1]);
  return readScreen(
    fx.display.framebuffer!,
    num('Absolute upper-left X'),
    num('Absolute upper-left Y'),
    num('Width'),
    num('Height'),
  );
}

/** The zone whose colour the icon's outer ring shows, if any: the ring is the outermost two pixels. */
function ringZone(image: Image): string | undefined {
  const all = pixels(image);
  const ring = all.filter((_, i) => {
    const x = i % image.width;
    const y = Math.floor(i / image.width);
    return x < 2 || y < 2 || x >= image.width - 2 || y >= image.height - 2;
  });
  for (const [zone, colour] of Object.entries(ZONE_COLOURS)) {
    const near = ring.filter((p) => distance(p, colour) < 60).length;
    if (near >= ring.length / 3) return zone;
  }
  return undefined;
}

/** Nearly white pixels in the bottom-right quarter: the exclamation mark of the too-loud triangle. */
function whiteInBadge(image: Image): number {
  return pixels(image).filter((p, i) => {
    const x = i % image.width;
    const y = Math.floor(i / image.width);
    return x >= image.width / 2 && y >= image.height / 2 && p.r > 215 && p.g > 215 && p.b > 215;
  }).length;
}

const same = (a: Image, b: Image) => a.rgb.equals(b.rgb);

describe('start at login', () => {
  it('the settings switch writes a valid autostart entry for this executable, and removes it', async () => {
    const { app, home } = await launch(fx.audio.silence);
    await leaveWizard(app);
    const entry = join(home.configHome, 'autostart', ENTRY);
    const toggle = '#settings-start-at-login';
    await pressUntilShown(app.page, '.footer-actions ::-p-text(Settings)', toggle);
    await app.page.waitForSelector(`${toggle}[aria-pressed="false"]:not([disabled])`);

    await app.page.click(toggle);
    await app.page.waitForSelector(`${toggle}[aria-pressed="true"]`);
    expect(existsSync(entry)).toBe(true);
    const { stdout } = await run('desktop-file-validate', [entry]);
    expect(stdout).toBe('');
    const text = readFileSync(entry, 'utf8');
    expect(text).toContain(`\nExec="${APP}" --hidden\n`);
    expect(existsSync(home.configFile) ? readFileSync(home.configFile, 'utf8') : '').not.toMatch(/autostart|login/);

    await app.page.click(toggle);
    await app.page.waitForSelector(`${toggle}[aria-pressed="false"]`);
    expect(existsSync(entry)).toBe(false);
  });

  it('started hidden, no window shows and the icon is in the tray; "Open" shows the wizard', async () => {
    const { app } = await launch(fx.audio.silence, ['--hidden']);
    await waitFor('the tray icon', () => trayIcon(fx.display));
    // The document has started up behind the hidden window, without the wizard.
    await app.page.waitForFunction(() => document.readyState === 'complete', { polling: 100 });
    expect(await app.page.evaluate(() => document.visibilityState)).toBe('hidden');
    expect(await app.page.$('[data-step="intro"]')).toBeNull();
    // xdotool answers no window with a failure.
    const visible = await fx.display.x('xdotool', 'search', '--onlyvisible', '--name', '^Murmelo$').catch(() => '');
    for (const id of visible.split(/\s+/).filter(Boolean))
      expect(await fx.display.x('xprop', '-id', id, 'WM_STATE')).not.toContain('window state');

    await chooseFromTray(fx.display, 'Open');
    await app.windowWhere('the window shown', isNormal);
    await app.page.waitForSelector('[data-step="intro"]');
  });
});

describe('start at login without a tray', () => {
  let bare: Display;
  beforeAll(async () => {
    bare = await Display.start();
  });
  afterAll(async () => {
    await bare?.stop();
  });

  it('started hidden, the window shows after all, with the wizard', async () => {
    const home = new Home();
    fx.homes.push(home);
    const app = await App.start(bare, home, micFrom(fx.audio.silence), APP, ['--hidden']);
    fx.apps.push(app);
    // It waits a few seconds for a tray host that may start after it at login.
    await app.windowWhere('the window shown', isNormal, 30_000);
    await app.page.waitForSelector('[data-step="intro"]');
  });
});

describe('the tray icon', () => {
  it('carries the zone, too loud in a shape of its own, paused and idle their own looks; the tooltip follows', async () => {
    // Two seconds of silence, then four loud ones, over and over: the zone swings from SILENT to TOO_LOUD.
    const { app } = await launch(fx.audio.silenceThenLoud);
    await leaveWizard(app);
    const icon = await waitFor('the tray icon', () => trayIcon(fx.display));
    const idle = await waitFor('the idle icon drawn', async () => {
      const image = await iconImage(icon);
      return image.rgb.some((v) => v !== 0) ? image : undefined;
    });
    expect(await trayState(app)).toEqual({ look: 'idle', tooltip: 'Murmelo' });
    expect(ringZone(idle)).toBeUndefined();
    writePng(join(SHOTS, 'idle.png'), idle, 4);

    await pressUntilShown(app.page, '.btn-start', '.warmup-section');
    await app.page.click('.btn-start');

    // A zone is taken as seen when the state before and after the grab and the ring's colour agree, so an
    // icon the tray host has not yet repainted does not count.
    const seen = new Map<string, { image: Image; tooltip: string }>();
    await waitFor(
      'the SILENT and TOO_LOUD icons',
      async () => {
        const before = await trayState(app);
        const image = await iconImage(icon);
        const after = await trayState(app);
        if (before.look === after.look && ringZone(image) === before.look && !seen.has(before.look)) {
          seen.set(before.look, { image, tooltip: before.tooltip });
          writePng(join(SHOTS, `${before.look}.png`), image, 4);
        }
        return seen.has('SILENT') && seen.has('TOO_LOUD') ? true : undefined;
      },
      60_000,
    );
    for (const [zone, { tooltip }] of seen) {
      const name = zone === 'TOO_LOUD' ? 'TOO LOUD' : zone;
      expect(tooltip).toMatch(new RegExp(`^${name} · \\d\\d:\\d\\d · limit 70$`));
    }
    const silent = seen.get('SILENT')!.image;
    const tooLoud = seen.get('TOO_LOUD')!.image;
    // Too loud shows its exclamation mark where the other zones have a plain dot.
    expect(whiteInBadge(tooLoud)).toBeGreaterThan(0);
    for (const [zone, { image }] of seen) if (zone !== 'TOO_LOUD') expect(whiteInBadge(image)).toBe(0);

    await app.page.click('.btn-pause');
    const paused = await waitFor('the paused icon', async () => {
      const state = await trayState(app);
      const image = await iconImage(icon);
      return state.look === 'paused' && !same(image, silent) && !same(image, tooLoud) && !same(image, idle)
        ? { state, image }
        : undefined;
    });
    expect(paused.state.tooltip).toMatch(/^PAUSED · \d\d:\d\d · limit 70$/);
    expect(ringZone(paused.image)).toBeUndefined();
    writePng(join(SHOTS, 'paused.png'), paused.image, 4);

    await app.page.click('.btn-stop');
    await waitFor('the idle icon again', async () =>
      (await trayState(app)).look === 'idle' && same(await iconImage(icon), idle) ? true : undefined,
    );
    expect((await trayState(app)).tooltip).toBe('Murmelo');
  });
});
