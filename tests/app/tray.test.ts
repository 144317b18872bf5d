// The real app with trayer as tray host: the tray icon and its menu driven with the mouse, the window's
// close and move events and the remembered position, the global shortcuts pressed while another window has
// the focus, and the close without a tray. Screenshots of the mini bar go to test-output/ for a look by eye.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { makeAudioFixtures, type AudioFixtures } from '../../ui/browser-tests/fixtures';
import { App, Display, Home, sleep, waitFor, leaveWizard, micFrom } from './harness';
import { waitForBar } from './hostBar';
import { chooseFromTray, closeWindow, exitStatus, isBar, isNormal, storedPosition, trayIcon } from './trayHost';

const SHOTS = resolve(__dirname, '../../test-output/mini-bar');

let audioDir: string;
let audio: AudioFixtures;
const homes: Home[] = [];
const apps: App[] = [];

beforeAll(() => {
  mkdirSync(SHOTS, { recursive: true });
  audioDir = mkdtempSync(join(tmpdir(), 'murmelo-tray-audio-'));
  audio = makeAudioFixtures(audioDir);
});

afterEach(async () => {
  for (const a of apps.splice(0)) await a.kill();
});

afterAll(() => {
  homes.forEach((h) => h.remove());
  rmSync(audioDir, { recursive: true, force: true });
});

function freshHome(config?: Record<string, unknown>): Home {
  const home = new Home();
  homes.push(home);
  if (config) home.writeConfig(config);
  return home;
}

/** Starts the app with a fake microphone playing `wav` (speech by default). */
async function launch(display: Display, home: Home, wav = audio.speech20): Promise<App> {
  const app = await App.start(display, home, micFrom(wav));
  apps.push(app);
  return app;
}

describe('with a tray', () => {
  let display: Display;
  beforeAll(async () => {
    display = await Display.start({ tray: true });
  });
  afterAll(async () => {
    await display?.stop();
  });

  it('shows the icon; "Mini Mode" makes the bar and back; a close hides; "Open" shows it at the same place', async () => {
    const home = freshHome();
    const app = await launch(display, home);
    await leaveWizard(app);
    const start = await app.windowWhere('the placed window', (g) => g.x === 20 && g.y === 20 && isNormal(g));
    const icon = await waitFor('the tray icon', () => trayIcon(display));
    expect(await display.x('xwininfo', '-id', icon)).toMatch(/Map State:\s+IsViewable/);

    await chooseFromTray(display, 'Mini Mode');
    await waitForBar(app);
    await app.windowWhere('the bar', (g) => isBar(g) && g.x === 1920 - 296 && g.y === 16);
    await chooseFromTray(display, 'Mini Mode');
    await app.page.waitForSelector('.app');
    // Leaving ends with the window centred on the 1920 × 1080 screen, after the restore's steps.
    const normal = await app.windowWhere('the normal window', (g) => isNormal(g) && g.x === 750 && g.y === 230);

    await closeWindow(app);
    await waitFor('the window hidden', async () => ((await app.geometry(normal.id)).viewable ? undefined : true));
    expect(app.process.exitCode).toBe(null);
    expect(await trayIcon(display)).toBe(icon);
    expect(storedPosition(home)).toEqual([normal.x, normal.y]);

    await chooseFromTray(display, 'Open');
    const back = await app.windowWhere('the window shown again', isNormal);
    expect([back.x, back.y]).toEqual([normal.x, normal.y]);
    expect(start.id).toBe(back.id);

    // Ending as the system asks, with the tray icon up, is a clean exit too.
    expect(await app.quit()).toBe(0);
    apps.splice(apps.indexOf(app), 1);
  });

  // The position written at quit from a bar entered on a hidden window is the client one, not the frame's:
  // the next start would open about 20 px off otherwise.
  it('"Mini Mode" on a hidden window shows it as the bar; "Quit" in mini mode exits 0; the next start opens there, on the screen', async () => {
    const home = freshHome();
    const app = await launch(display, home);
    await leaveWizard(app);
    await app.windowWhere('the placed window', (g) => g.x === 20 && g.y === 20 && isNormal(g));
    await closeWindow(app);
    await waitFor('the window hidden', async () => ((await app.window().catch(() => undefined)) ? undefined : true));

    await chooseFromTray(display, 'Mini Mode');
    await waitForBar(app);
    const bar = await app.windowWhere('the bar', (g) => isBar(g) && g.x === 1920 - 296 && g.y === 16);
    // The position is written once the bar rests or at the latest on quit; the next start proves it either way.

    await chooseFromTray(display, 'Quit');
    expect(await exitStatus(app)).toBe(0);
    apps.splice(apps.indexOf(app), 1);

    // The normal window is wider than the bar: from the bar's corner it is pulled in just enough to fit.
    const next = await launch(display, home);
    await next.windowWhere(
      'the restored window at the right edge',
      (w) =>
        w.decorated &&
        w.width === 420 &&
        w.frame[2] > 0 &&
        w.x + 420 + w.frame[0] + w.frame[1] === 1920 &&
        w.y === bar.y,
    );
  });

  it('stores the place a window is moved to, once it rests, and the next start opens there', async () => {
    const home = freshHome();
    const app = await launch(display, home);
    const w = await app.windowWhere('the placed window', (g) => g.x === 20 && g.y === 20 && isNormal(g));
    // Nothing is written for the first placement.
    expect(existsSync(home.configFile)).toBe(false);
    for (const [x, y] of [
      [200, 150],
      [260, 180],
      [300, 200],
    ])
      await display.x('xdotool', 'windowmove', '--sync', w.id, String(x), String(y));
    const moved = await app.windowWhere('the moved window', (g) => g.x !== 20 || g.y !== 20);
    await waitFor('the position stored', async () =>
      JSON.stringify(storedPosition(home)) === JSON.stringify([moved.x, moved.y]) ? true : undefined,
    );
    await app.kill();
    apps.splice(apps.indexOf(app), 1);

    const next = await launch(display, home);
    const g = await next.windowWhere('the remembered place', (v) => v.x === moved.x && v.y === moved.y);
    expect(isNormal(g)).toBe(true);
  });

  it('takes Ctrl+Shift+M and Ctrl+Shift+V while another window has the focus', async () => {
    const app = await launch(display, freshHome());
    await leaveWizard(app);
    await app.windowWhere('the placed window', isNormal);
    const other: ChildProcess = spawn('xmessage', ['-geometry', '+700+500', 'another application'], {
      env: { ...process.env, DISPLAY: display.name },
      stdio: 'ignore',
    });
    try {
      const focusOther = async () => {
        const id = await waitFor(
          'the other window',
          async () =>
            (await display.x('xdotool', 'search', '--onlyvisible', '--name', '^xmessage$')).trim().split(/\s+/)[0] ||
            undefined,
        );
        await display.x('xdotool', 'windowactivate', '--sync', id);
        expect((await display.x('xdotool', 'getactivewindow', 'getwindowname')).trim()).toBe('xmessage');
      };

      await focusOther();
      await display.x('xdotool', 'key', 'ctrl+shift+m');
      await waitForBar(app);
      await app.windowWhere('the bar', isBar);
      await focusOther();
      await display.x('xdotool', 'key', 'ctrl+shift+m');
      await app.page.waitForSelector('.app');
      await app.windowWhere('the normal window', isNormal);

      // Idle: the toggle prepares the warm-up; while a session runs it stops it.
      await focusOther();
      await display.x('xdotool', 'key', 'ctrl+shift+v');
      await app.page.waitForSelector('.warmup-section');
      await app.page.click('.btn-start');
      await app.page.waitForSelector('.btn-stop');
      await focusOther();
      await display.x('xdotool', 'key', 'ctrl+shift+v');
      await app.page.waitForSelector('.btn-start', { timeout: 10_000 });
      expect(await app.page.$('.btn-stop')).toBeNull();
    } finally {
      other.kill();
    }
  });
});

describe('the global-shortcut facility', () => {
  let display: Display;
  beforeAll(async () => {
    display = await Display.start();
  });
  afterAll(async () => {
    await display?.stop();
  });

  it('streams presses and releases, with CapsLock or NumLock on too, and refuses bad or taken shortcuts', async () => {
    const app = await launch(display, freshHome());
    // The page's own registrations (the two defaults) are in place once the shell has started.
    await app.page.evaluate(() => {
      const b = window.__murmeloBridge!;
      const w = window as unknown as { __events: unknown[] };
      w.__events = [];
      const handler = new b.Channel((e) => w.__events.push(e));
      return b.invoke('plugin:global-shortcut|register', { shortcuts: ['Shift+Alt+K'], handler });
    });
    const events = () =>
      app.page.evaluate(() => (window as unknown as { __events: { state: string }[] }).__events.map((e) => e.state));

    await display.x('xdotool', 'key', 'shift+alt+k');
    await waitFor('one press and one release', async () => ((await events()).length === 2 ? true : undefined));
    for (const lock of ['Caps_Lock', 'Num_Lock']) {
      await display.x('xdotool', 'key', lock);
      await display.x('xdotool', 'key', 'shift+alt+k');
      await display.x('xdotool', 'key', lock);
    }
    await waitFor('the presses with a lock on', async () => ((await events()).length === 6 ? true : undefined));
    // Held down, the key repeats (a release and a press each time): still one press and one release.
    await display.x('xdotool', 'keydown', 'shift+alt+k');
    await sleep(1500);
    await display.x('xdotool', 'keyup', 'shift+alt+k');
    await waitFor('the held key', async () => ((await events()).length >= 8 ? true : undefined));
    await sleep(300);
    expect(await events()).toEqual([
      'Pressed',
      'Released',
      'Pressed',
      'Released',
      'Pressed',
      'Released',
      'Pressed',
      'Released',
    ]);
    // The event names the shortcut as it was registered.
    expect(await app.page.evaluate(() => (window as unknown as { __events: unknown[] }).__events[0])).toMatchObject({
      shortcut: 'Shift+Alt+K',
      state: 'Pressed',
    });

    const register = (text: string) =>
      app.page.evaluate(
        (t) =>
          window
            .__murmeloBridge!.invoke('plugin:global-shortcut|register', {
              shortcuts: [t],
              handler: new window.__murmeloBridge!.Channel(),
            })
            .then(
              () => 'ok',
              (e: unknown) => String(e),
            ),
        text,
      );
    expect(await register('Ctrl+Shift+Banana')).toBe(
      'the accelerator `Ctrl+Shift+Banana` names an unknown key `Banana`',
    );
    expect(await register('alt+shift+k')).toBe('the shortcut `alt+shift+k` is already registered');

    // After unregister_all the combination is free again and no longer reported.
    expect((await app.invoke('plugin:global-shortcut|unregister_all')).ok).toBe(true);
    await display.x('xdotool', 'key', 'shift+alt+k');
    await sleep(500);
    expect((await events()).length).toBe(8);
    expect(await register('Shift+Alt+K')).toBe('ok');

    // Several at once under ids, as the page registers its two: with keep_taken a refused one keeps
    // those before it, which then show in the availability answer and report their id.
    const answer = await app.page.evaluate(() => {
      const b = window.__murmeloBridge!;
      const w = window as unknown as { __named: unknown[] };
      w.__named = [];
      return b
        .invoke('plugin:global-shortcut|register', {
          shortcuts: [
            { accelerator: 'Shift+Alt+J', id: 'first', description: 'The first' },
            { accelerator: 'Ctrl+Banana', id: 'second' },
          ],
          handler: new b.Channel((e) => w.__named.push(e)),
          keep_taken: true,
        })
        .then(
          () => 'ok',
          (e: unknown) => String(e),
        );
    });
    expect(answer).toBe('the accelerator `Ctrl+Banana` names an unknown key `Banana`');
    const state = await app.invoke('plugin:global-shortcut|availability');
    expect(state.value).toMatchObject({ available: true, service: 'x11', configurable: false });
    expect((state.value as { shortcuts: unknown[] }).shortcuts).toContainEqual({
      id: 'first',
      accelerator: 'Shift+Alt+J',
      trigger: null,
    });
    await display.x('xdotool', 'key', 'shift+alt+j');
    await waitFor('the named press', async () =>
      (await app.page.evaluate(() => (window as unknown as { __named: unknown[] }).__named.length)) >= 1
        ? true
        : undefined,
    );
    expect(await app.page.evaluate(() => (window as unknown as { __named: unknown[] }).__named[0])).toMatchObject({
      name: 'first',
      shortcut: 'Shift+Alt+J',
      state: 'Pressed',
    });
  });

  it('refuses every shortcut where the display is not X11', async () => {
    const app = await App.start(display, freshHome(), { QT_QPA_PLATFORM: 'offscreen' });
    apps.push(app);
    const answer = await app.page.evaluate(() =>
      window
        .__murmeloBridge!.invoke('plugin:global-shortcut|register', {
          shortcuts: ['Shift+Alt+K'],
          handler: new window.__murmeloBridge!.Channel(),
        })
        .then(
          () => 'ok',
          (e: unknown) => String(e),
        ),
    );
    expect(answer).toBe('global shortcuts are not available on the display platform `offscreen`; they need X11');
  });
});

describe('without a tray', () => {
  let display: Display;
  beforeAll(async () => {
    display = await Display.start();
  });
  afterAll(async () => {
    await display?.stop();
  });

  it('starts, and a close saves the position and ends the application with status 0', async () => {
    const home = freshHome();
    const app = await launch(display, home);
    const w = await app.windowWhere('the placed window', (g) => g.x === 20 && g.y === 20 && isNormal(g));
    await closeWindow(app);
    expect(await exitStatus(app)).toBe(0);
    apps.splice(apps.indexOf(app), 1);
    expect(storedPosition(home)).toEqual([w.x, w.y]);
  });
});
