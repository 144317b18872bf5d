// The real app on scaled screens, as laptops run at 200 % and 150 %: by Qt's own scale factor, and by the
// desktop's font resolution (Xft.dpi), which Qt reads as desktops set it. Every size and place is checked in
// physical pixels on the X screen against the logical ones times the scale. Screenshots of the main window
// and the bar go to test-output/scaled/ for a look by eye.
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG } from '../../ui/tests/fixtures/config';
import { pixels, readScreen, writePng } from './framebuffer';
import { App, Display, Home, leaveWizard, micFrom, useAppFixtures, waitFor, type WindowGeometry } from './harness';
import { waitForBar } from './hostBar';

const SHOTS = resolve(__dirname, '../../test-output/scaled');

interface Screen {
  name: string;
  width: number;
  height: number;
  scale: number;
  /** How the scale is set: Qt's scale factor, or the desktop's Xft.dpi resource. */
  by: 'QT_SCALE_FACTOR' | 'Xft.dpi';
  /** A remembered place (physical pixels) where the normal window fits wholly. */
  stored: [number, number];
}

const SCREENS: Screen[] = [
  { name: '2x', width: 2880, height: 1800, scale: 2, by: 'QT_SCALE_FACTOR', stored: [600, 400] },
  { name: '1.5x', width: 1920, height: 1080, scale: 1.5, by: 'QT_SCALE_FACTOR', stored: [450, 45] },
  { name: '1.5x-dpi', width: 1920, height: 1080, scale: 1.5, by: 'Xft.dpi', stored: [450, 45] },
];

beforeAll(() => {
  mkdirSync(SHOTS, { recursive: true });
});

describe.each(SCREENS)('on a $width × $height screen at $scale by $by', (screen) => {
  const fx = useAppFixtures(`scaled-${screen.name}`, async () => {
    const display = await Display.start({ width: screen.width, height: screen.height, framebuffer: true });
    if (screen.by === 'Xft.dpi')
      await display.x(
        'xprop',
        '-root',
        '-f',
        'RESOURCE_MANAGER',
        '8s',
        '-set',
        'RESOURCE_MANAGER',
        `Xft.dpi:\t${96 * screen.scale}\n`,
      );
    return display;
  });
  const env: Record<string, string> = screen.by === 'QT_SCALE_FACTOR' ? { QT_SCALE_FACTOR: String(screen.scale) } : {};
  const s = screen.scale;
  const logicalW = screen.width / s;
  const logicalH = screen.height / s;

  async function launch(config?: Record<string, unknown>): Promise<App> {
    const home = new Home();
    fx.homes.push(home);
    if (config) home.writeConfig(config);
    const app = await App.start(fx.display, home, { ...micFrom(fx.audio.silence), ...env });
    fx.apps.push(app);
    await leaveWizard(app);
    return app;
  }

  const toggle = (app: App) => app.page.evaluate(() => window.__toggleMiniMode!());
  const shot = (g: WindowGeometry, file: string) =>
    writePng(
      join(SHOTS, file),
      readScreen(
        fx.display.framebuffer!,
        g.x,
        g.y,
        g.width + g.frame[0] + g.frame[1],
        g.height + g.frame[2] + g.frame[3],
      ),
    );
  const isNormal = (g: WindowGeometry) => g.width === 420 * s && g.height === 620 * s && g.decorated;
  const isBar = (g: WindowGeometry) =>
    g.width === 280 * s && (g.height === 44 * s || g.height === 84 * s) && !g.decorated;
  // The centred window's place; a screen too small for it keeps it at the edge.
  const centred = [Math.max(0, (logicalW - 420) / 2) * s, Math.max(0, (logicalH - 620) / 2) * s];

  it('opens at 420 × 620 logical; the bar sits in the top-right corner; leaving centres the window', async () => {
    const app = await launch();
    const opened = await app.windowWhere(
      'the window at its logical size',
      (g) => isNormal(g) && g.x === 20 * s && g.y === 20 * s,
    );
    // The document lays out in logical pixels and draws at the screen's density.
    expect(await app.page.evaluate(() => [window.devicePixelRatio, window.innerWidth, window.innerHeight])).toEqual([
      s,
      420,
      620,
    ]);
    await app.page.waitForFunction(() => document.fonts.status === 'loaded');
    shot(opened, `main-${screen.name}.png`);

    await toggle(app);
    await waitForBar(app, s);
    const bar = await app.windowWhere(
      'the bar in the top-right corner',
      (g) => isBar(g) && g.x === (logicalW - 296) * s && g.y === 16 * s,
    );
    shot(bar, `bar-${screen.name}.png`);

    await toggle(app);
    await app.page.waitForSelector('.app');
    await app.windowWhere('the centred window', (g) => isNormal(g) && g.x === centred[0] && g.y === centred[1]);
  });

  it('keeps the page at 420 × 620 with its last column and row drawn wherever the window is moved', async () => {
    const app = await launch();
    const first = await app.windowWhere('the placed window', isNormal);
    // One logical pixel in the page's bottom-right corner: drawn in the window's last physical pixel only
    // when the page is exactly the window's size.
    await app.page.evaluate(() => {
      const dot = document.body.appendChild(document.createElement('div'));
      dot.style.cssText = 'position:fixed;right:0;bottom:0;width:1px;height:1px;background:#ff00ff;z-index:99999';
    });
    // Every remainder of the inside's physical corner against the scale, across and down.
    for (const [dx, dy] of [
      [0, 0],
      [1, 2],
      [2, 1],
      [3, 3],
    ]) {
      const [x, y] = [20 * s + dx, 20 * s + dy];
      await app.display.x('xdotool', 'windowmove', '--sync', first.id, String(x), String(y));
      const g = await app.windowWhere(`the window at (${x}, ${y})`, (w) => isNormal(w) && w.x === x && w.y === y);
      const [right, bottom] = [g.x + g.frame[0] + g.width - 1, g.y + g.frame[2] + g.height - 1];
      await waitFor(`the page's corner in the window's last pixel at (${x}, ${y})`, async () => {
        const [p] = pixels(readScreen(fx.display.framebuffer!, right, bottom, 1, 1));
        return p!.r > 200 && p!.g < 60 && p!.b > 200 ? true : undefined;
      });
      expect(await app.page.evaluate(() => [window.devicePixelRatio, window.innerWidth, window.innerHeight])).toEqual([
        s,
        420,
        620,
      ]);
    }
  });

  it('opens at a remembered place; the bar sits in the top-left corner', async () => {
    const app = await launch({
      ...DEFAULT_CONFIG,
      mini_position: 'top-left',
      window_x: screen.stored[0],
      window_y: screen.stored[1],
    });
    await app.windowWhere(
      'the remembered place',
      (g) => isNormal(g) && g.x === screen.stored[0] && g.y === screen.stored[1],
    );
    await toggle(app);
    await waitForBar(app, s);
    await app.windowWhere('the bar in the top-left corner', (g) => isBar(g) && g.x === 16 * s && g.y === 16 * s);
  });
});
