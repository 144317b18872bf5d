// The mini bar that the host paints, in the real app under Xvfb, as a user has it: the pixels of the X
// screen, clicks on them, keys, the page's store, and what a screen reader reads over AT-SPI. Pictures go
// to test-output/mini-bar/.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG } from '../../ui/tests/fixtures/config';
import { allNodes, AccessibilityBus, treeText, type AccessibleNode } from './atspi';
import { distance, pixels, readScreen, writePng, type Image, type Rgb } from './framebuffer';
import { App, Display, Home, leaveWizard, micFrom, useAppFixtures, waitFor, type WindowGeometry } from './harness';
import { clickBar, pressInBar, waitForBar } from './hostBar';
import { storeField } from './pageStore';

const SHOTS = resolve(__dirname, '../../test-output/mini-bar');
const hex = (c: string): Rgb => ({
  r: parseInt(c.slice(1, 3), 16),
  g: parseInt(c.slice(3, 5), 16),
  b: parseInt(c.slice(5, 7), 16),
});
const CARD = hex('#0d1117');
const GOOD = hex('#76ff03');
const TOO_LOUD = hex('#ff1744');

beforeAll(() => mkdirSync(SHOTS, { recursive: true }));

/** How many pixels of `image` lie within 40 of `colour`. */
const count = (image: Image, colour: Rgb) => pixels(image).filter((p) => distance(p, colour) < 40).length;

describe('the host-painted bar', () => {
  const fx = useAppFixtures('mini-bar', () => Display.start({ width: 1920, height: 1080, framebuffer: true }));

  async function launch(wav: string, config?: Record<string, unknown>): Promise<App> {
    const home = new Home();
    fx.homes.push(home);
    if (config) home.writeConfig(config);
    const app = await App.start(fx.display, home, micFrom(wav));
    fx.apps.push(app);
    await leaveWizard(app);
    return app;
  }

  const screen = (g: WindowGeometry, x = 0, y = 0, w = g.width, h = g.height) =>
    readScreen(fx.display.framebuffer!, g.x + x, g.y + y, w, h);

  it('shows the bar and its row on the screen; start, dismiss and a click on the bar work as a user clicks', async () => {
    const app = await launch(fx.audio.speech);
    await app.page.keyboard.press('Escape');
    let g = await waitForBar(app);
    // The sponsor row comes a second after the bar, and the window grows for it.
    g = await app.windowWhere('the bar with its row', (w) => w.height === 84);
    // Once slid in: the card's background, its text in the secondary colour, its call to action in the
    // quiet zone's.
    await waitFor('the row painted', async () => {
      const image = screen(g, 0, 44, 280, 36);
      return count(image, CARD) > 280 * 20 && count(image, hex('#94a3b8')) > 20 && count(image, hex('#00bcd4')) > 10
        ? image
        : undefined;
    });
    writePng(join(SHOTS, 'sponsor-row.png'), screen(g));

    await clickBar(app, 'dismiss');
    g = await app.windowWhere('the bar alone', (w) => w.height === 44);
    // The idle bar: the play triangle in the good colour in its button; no fill.
    await waitFor('the idle bar painted', async () => (count(screen(g, 0, 0, 32, 44), GOOD) > 20 ? true : undefined));
    writePng(join(SHOTS, 'idle.png'), screen(g));

    // Start in the bar starts capture at once, without the warm-up; the meter fills from the host's levels.
    await clickBar(app, 'toggle');
    await waitFor('the session running', async () => ((await storeField(app.page, 'isActive')) ? true : undefined));
    expect(await storeField(app.page, 'isMiniMode')).toBe(true);
    await waitFor('the stop square', async () => (count(screen(g, 0, 0, 32, 44), TOO_LOUD) > 20 ? true : undefined));
    await waitFor('the session clock', async () =>
      (await storeField<number>(app.page, 'sessionSeconds')) >= 3 ? true : undefined,
    );
    writePng(join(SHOTS, 'metering.png'), screen(g));

    // Pause from the bar, then resume; stop.
    await clickBar(app, 'pause');
    await waitFor('paused', async () => ((await storeField(app.page, 'isPaused')) ? true : undefined));
    writePng(join(SHOTS, 'paused.png'), screen(g));
    await clickBar(app, 'pause');
    await waitFor('resumed', async () => ((await storeField(app.page, 'isPaused')) ? undefined : true));
    await clickBar(app, 'toggle');
    await waitFor('stopped', async () => ((await storeField(app.page, 'isActive')) ? undefined : true));

    // A click on the bar brings the normal window back.
    await clickBar(app, 'bar');
    await app.windowWhere('the normal window', (w) => w.width === 420 && w.height === 620 && w.decorated);
    await app.page.waitForSelector('.app');
  });

  it('keys pressed in the bar go to the page: P pauses, Escape expands', async () => {
    const app = await launch(fx.audio.speech);
    await app.page.keyboard.press('Escape');
    await waitForBar(app);
    await clickBar(app, 'toggle');
    await waitFor('the session running', async () => ((await storeField(app.page, 'isActive')) ? true : undefined));
    await pressInBar(app, 'p');
    await waitFor('paused by P', async () => ((await storeField(app.page, 'isPaused')) ? true : undefined));
    await pressInBar(app, 'Escape');
    await app.windowWhere('the normal window', (w) => w.width === 420 && w.height === 620);
    expect(await storeField(app.page, 'isMiniMode')).toBe(false);
  });

  it('a loud voice over the limit shows the alert border in the bar', async () => {
    const app = await launch(fx.audio.loud, { ...DEFAULT_CONFIG, threshold: 30.0 });
    await app.page.keyboard.press('Escape');
    const g = await waitForBar(app);
    await clickBar(app, 'toggle');
    await waitFor(
      'tier 3',
      async () => ((await storeField<number>(app.page, 'effectiveTier')) >= 3 ? true : undefined),
      20_000,
    );
    // The border along the bar's top edge turns the too-loud red, and the fill takes its colour.
    await waitFor('the red border and fill', async () => {
      const top = screen(g, 20, 0, 240, 1);
      const meter = screen(g, 70, 10, 60, 24);
      return count(top, TOO_LOUD) > 200 && count(meter, TOO_LOUD) > 200 ? true : undefined;
    });
    writePng(join(SHOTS, 'tier-3.png'), screen(g));
  });
});

describe('the bar read by a screen reader', () => {
  let bus: AccessibilityBus;
  const fx = useAppFixtures('mini-bar-atspi', () => Display.start());
  beforeAll(async () => {
    bus = await AccessibilityBus.start(fx.display.name);
  });
  afterAll(async () => {
    await bus?.stop();
  });

  const barOf = async (): Promise<AccessibleNode> =>
    waitFor('the bar in the accessible tree', async () => {
      const app = await bus.application('murmelo');
      return app ? allNodes(app).find((n) => n.role === 'panel' && n.description.includes('(Esc)')) : undefined;
    });

  it('names the bar by its state and its buttons by what they do; pressing them works', async () => {
    const home = new Home();
    fx.homes.push(home);
    const app = await App.start(fx.display, home, {
      ...micFrom(fx.audio.speech),
      DBUS_SESSION_BUS_ADDRESS: bus.session,
    });
    fx.apps.push(app);
    await leaveWizard(app);
    await app.page.keyboard.press('Escape');
    await waitForBar(app);

    let bar = await barOf();
    // The session's buttons; the sponsor row, when it shows, is a button described by its call to action.
    const buttons = () => bar.children.filter((c) => c.role === 'push button' && c.description !== 'Visit');
    expect(bar.name).toBe('SILENT');
    expect(buttons().map((b) => b.name)).toEqual(['Start']);

    await bus.press(buttons()[0]!);
    await waitFor('the session running', async () => ((await storeField(app.page, 'isActive')) ? true : undefined));
    bar = await waitFor('the running bar read', async () => {
      const b = await barOf();
      return /^[A-Z ]+, 0:0[1-9]$/.test(b.name) ? b : undefined;
    });
    expect(buttons().map((b) => b.name)).toEqual(['Stop', 'Pause']);
    writeFileSync(join(SHOTS, 'accessible-tree.txt'), treeText(bar) + '\n');

    await bus.press(buttons().find((b) => b.name === 'Pause')!);
    bar = await waitFor('the paused bar read', async () => {
      const b = await barOf();
      return b.name.startsWith('PAUSED, ') ? b : undefined;
    });
    expect(buttons().map((b) => b.name)).toEqual(['Stop', 'Resume']);
  });
});
