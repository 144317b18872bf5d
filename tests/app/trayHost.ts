// The tray host's side of the real app: finds the app's icon in trayer's panel and picks items from its menu
// with the mouse, as a user would.
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Rgb } from './framebuffer';
import { sleep, waitFor, type App, type Display, type Home, type WindowGeometry } from './harness';

export const MENU = ['Open', 'Mini Mode', 'Quit'] as const;

/** The window place the config file holds, when there is one. */
export function storedPosition(home: Home): [unknown, unknown] | undefined {
  if (!existsSync(home.configFile)) return undefined;
  const c = JSON.parse(readFileSync(home.configFile, 'utf8')) as Record<string, unknown>;
  return [c['window_x'], c['window_y']];
}

// The bar grows to 84 while its sponsor row shows.
export const isBar = (g: WindowGeometry) => g.width === 280 && (g.height === 44 || g.height === 84) && !g.decorated;
export const isNormal = (g: WindowGeometry) => g.width === 420 && g.height === 620 && g.decorated;

// The zone colours from the theme's tokens, where the interface takes them from.
const THEME = readFileSync(resolve(__dirname, '../../ui/styles/theme.css'), 'utf8');
export const ZONE_COLOURS: Record<string, Rgb> = Object.fromEntries(
  ['SILENT', 'QUIET', 'GOOD', 'LOUD', 'TOO_LOUD'].map((zone) => {
    const token = `--zone-${zone.toLowerCase().replace('_', '-')}-rgb`;
    const [r, g, b] = new RegExp(`${token}:\\s*(\\d+),\\s*(\\d+),\\s*(\\d+);`).exec(THEME)!.slice(1).map(Number);
    return [zone, { r: r!, g: g!, b: b! }];
  }),
);

/** The app's icon window inside trayer's panel, or undefined while it is not embedded. */
export async function trayIcon(display: Display): Promise<string | undefined> {
  const lines = (await display.x('xwininfo', '-root', '-tree')).split('\n');
  const panel = lines.findIndex((l) => l.includes('("panel" "trayer")'));
  if (panel < 0) return undefined;
  const depth = (l: string) => l.length - l.trimStart().length;
  for (let i = panel + 1; i < lines.length && depth(lines[i]!) > depth(lines[panel]!); i++) {
    const m = /^\s*(0x[0-9a-f]+) "Murmelo"/.exec(lines[i]!);
    if (m) return m[1];
  }
  return undefined;
}

/** The open tray menu: an override-redirect window straight under the root. */
export async function openMenu(
  display: Display,
): Promise<{ id: string; x: number; y: number; w: number; h: number } | undefined> {
  const tree = await display.x('xwininfo', '-root', '-children');
  for (const [, id] of tree.matchAll(/^\s*(0x[0-9a-f]+) "Murmelo"/gm)) {
    const info = await display.x('xwininfo', '-id', id!);
    if (!/Override Redirect State:\s+yes/.test(info) || !/Map State:\s+IsViewable/.test(info)) continue;
    const num = (label: string) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)![1]);
    return {
      id: id!,
      x: num('Absolute upper-left X'),
      y: num('Absolute upper-left Y'),
      w: num('Width'),
      h: num('Height'),
    };
  }
  return undefined;
}

/** Opens the tray menu with a right click on the icon and picks the item with a left click on it. */
export async function chooseFromTray(display: Display, item: (typeof MENU)[number]): Promise<void> {
  const icon = await waitFor('the tray icon', () => trayIcon(display));
  // A right click just after the main window was hidden now and then opens no menu here: click again.
  let menu: Awaited<ReturnType<typeof openMenu>>;
  for (let attempt = 0; !menu && attempt < 3; attempt++) {
    await display.x('xdotool', 'mousemove', '--window', icon, '8', '8', 'click', '3');
    menu = await waitFor('the tray menu', () => openMenu(display), 3000).catch(() => undefined);
  }
  if (!menu) throw new Error('the tray menu did not open');
  // The three items share the menu's height.
  const row = MENU.indexOf(item);
  const x = Math.round(menu.x + menu.w / 2);
  const y = Math.round(menu.y + (menu.h * (row + 0.5)) / MENU.length);
  await display.x('xdotool', 'mousemove', String(x), String(y));
  await sleep(150);
  await display.x('xdotool', 'click', '1');
  await waitFor('the menu to close', async () => {
    const info = await display.x('xwininfo', '-id', menu.id).catch(() => 'IsUnMapped');
    return info.includes('IsUnMapped') ? true : undefined;
  });
}

/** Closes the window as its title bar's close button would (openbox's Alt+F4 on the active window). */
export async function closeWindow(app: App): Promise<void> {
  const w = await app.window();
  // On a loaded machine the key can reach openbox before the window has the focus, and is lost: press
  // again while the window still shows.
  for (let attempt = 0; ; attempt++) {
    await app.display.x('xdotool', 'windowactivate', '--sync', w.id).catch(() => undefined);
    await app.display.x('xdotool', 'key', 'alt+F4');
    // A close without a tray ends the application, and the window with it.
    const gone = await waitFor(
      'the window closed',
      async () => (app.process.exitCode !== null || !(await app.geometry(w.id)).viewable ? true : undefined),
      3000,
    ).catch(() => false);
    if (gone || attempt === 4) return;
  }
}

/** The app's exit code once it has exited; rejects if it is still running after `timeoutMs`. */
export function exitStatus(app: App, timeoutMs = 15_000): Promise<number | null> {
  const child = app.process;
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(child.exitCode);
  return new Promise((res, rej) => {
    const timer = setTimeout(() => rej(new Error('the app did not exit')), timeoutMs);
    child.once('exit', (code) => {
      clearTimeout(timer);
      res(code);
    });
  });
}
