// The real app on two monitors side by side, as players run them (the game on one, the chat on the other):
// a 1920 × 1080 primary and a 2560 × 1440 to its right, by Xorg's dummy driver. The bar goes to the corner of
// the monitor the window is on, leaving centres the window there, and a place remembered on the second
// monitor is restored there, or pulled onto the screen that remains when the next start has only one; with
// the second monitor at 2x, the place is stored in its physical pixels and restored there.
import { existsSync, readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG } from '../../ui/tests/fixtures/config';
import { App, Display, Home, leaveWizard, micFrom, useAppFixtures, waitFor, type WindowGeometry } from './harness';
import { waitForBar } from './hostBar';

const PRIMARY = { width: 1920, height: 1080 };
const SECOND = { width: 2560, height: 1440 };

const fx = useAppFixtures('monitors', () => Display.start({ monitors: [PRIMARY, SECOND] }));

function homeWith(config?: Record<string, unknown>): Home {
  const home = new Home();
  fx.homes.push(home);
  if (config) home.writeConfig(config);
  return home;
}

async function launch(home: Home, env: Record<string, string> = {}): Promise<App> {
  const app = await App.start(fx.display, home, { ...micFrom(fx.audio.silence), ...env });
  fx.apps.push(app);
  await leaveWizard(app);
  return app;
}

function stored(home: Home): [unknown, unknown] | undefined {
  if (!existsSync(home.configFile)) return undefined;
  const c = JSON.parse(readFileSync(home.configFile, 'utf8')) as Record<string, unknown>;
  return [c['window_x'], c['window_y']];
}

const toggle = (app: App) => app.page.evaluate(() => window.__toggleMiniMode!());
const isNormal = (g: WindowGeometry) => g.width === 420 && g.height === 620 && g.decorated;
const isBar = (g: WindowGeometry) => g.width === 280 && (g.height === 44 || g.height === 84) && !g.decorated;
const at = (x: number, y: number) => (g: WindowGeometry) => g.x === x && g.y === y;

async function enterAndLeave(app: App, bar: [number, number], centred: [number, number]): Promise<void> {
  await toggle(app);
  await waitForBar(app);
  await app.windowWhere(`the bar at ${bar}`, (g) => isBar(g) && at(...bar)(g));
  await toggle(app);
  await app.page.waitForSelector('.app');
  await app.windowWhere(`the window centred at ${centred}`, (g) => isNormal(g) && at(...centred)(g));
}

describe('on two monitors side by side', () => {
  it('puts the bar in the corner of the monitor the window is on, and centres the window there on leaving', async () => {
    const app = await launch(homeWith());
    const w = await app.windowWhere('the placed window', (g) => isNormal(g) && at(20, 20)(g));
    await enterAndLeave(app, [1920 - 296, 16], [(1920 - 420) / 2, (1080 - 620) / 2]);

    // Dragged onto the second monitor, the window takes its corner and its centre from that monitor.
    await fx.display.x('xdotool', 'windowmove', '--sync', w.id, '2200', '300');
    await app.windowWhere('the window on the second monitor', at(2200, 300));
    await enterAndLeave(app, [1920 + 2560 - 296, 16], [1920 + (2560 - 420) / 2, (1440 - 620) / 2]);
  });

  it('restores a place on the second monitor there; with one monitor left, pulls the window onto it', async () => {
    const home = homeWith({ ...DEFAULT_CONFIG, mini_position: 'top-left', window_x: 2600.0, window_y: 500.0 });
    let app = await launch(home);
    await app.windowWhere('the remembered place on the second monitor', (g) => isNormal(g) && at(2600, 500)(g));
    await toggle(app);
    await waitForBar(app);
    await app.windowWhere('the bar in the second monitor’s top-left corner', (g) => isBar(g) && at(1920 + 16, 16)(g));
    await toggle(app);
    await app.windowWhere('the normal window again', isNormal);
    await app.kill();

    // Undocked: the place is on no screen now, so the window opens wholly on the one that remains.
    const placeBefore = stored(home);
    await fx.display.setMonitors([PRIMARY]);
    try {
      app = await launch(home);
      const g = await app.windowWhere('the window on the remaining screen', (v) => isNormal(v) && v.frame[2] > 0);
      const outerW = g.width + g.frame[0] + g.frame[1];
      const outerH = g.height + g.frame[2] + g.frame[3];
      expect(g.x).toBeGreaterThanOrEqual(0);
      expect(g.y).toBeGreaterThanOrEqual(0);
      expect(g.x + outerW).toBeLessThanOrEqual(1920);
      expect(g.y + outerH).toBeLessThanOrEqual(1080);
      // The file keeps the remembered place for when the monitor comes back.
      expect(stored(home)).toEqual(placeBefore);
      await app.kill();
    } finally {
      await fx.display.setMonitors([PRIMARY, SECOND]);
    }

    // Docked again, the window goes back to where it was.
    app = await launch(home);
    await app.windowWhere('the place once more', (g) => isNormal(g) && at(...(placeBefore as [number, number]))(g));
  });
});

// X11 desktops scale per monitor through QT_SCREEN_SCALE_FACTORS: the primary at 1x, the second at 2x.
describe('on a 1× monitor and a 2× one beside it', () => {
  const mixed = { QT_SCREEN_SCALE_FACTORS: 'DUMMY0=1;DUMMY1=2' };

  it('stores the physical place on the 2× monitor, opens there again, and puts the bar in its corner', async () => {
    const home = homeWith();
    let app = await launch(home, mixed);
    const w = await app.windowWhere('the placed window', (g) => isNormal(g) && at(20, 20)(g));
    await fx.display.x('xdotool', 'windowmove', '--sync', w.id, '2200', '100');
    await app.windowWhere('the window on the 2× monitor', at(2200, 100));
    await waitFor('the place stored', async () => (JSON.stringify(stored(home)) === '[2200,100]' ? true : undefined));
    await app.kill();

    app = await launch(home, mixed);
    await app.windowWhere('the remembered place on the 2× monitor', at(2200, 100));
    await toggle(app);
    await waitForBar(app, 2);
    // 280 × 44 logical at 2x, 16 logical from the monitor's right and top edges.
    await app.windowWhere(
      'the bar in the 2× monitor’s corner',
      (g) => g.width === 560 && (g.height === 88 || g.height === 168) && at(1920 + 2560 - 32 - 560, 32)(g),
    );
  });
});
