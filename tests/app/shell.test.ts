// The real app's main window with a fake microphone: the main view after the wizard, a session, the alert
// tiers from a stored limit, and mini mode from the keys and the tray's script. Screenshots of each state go
// to test-output/ for a look by eye.
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG } from '../../ui/tests/fixtures/config';
import { makeAudioFixtures, type AudioFixtures } from '../../ui/browser-tests/fixtures';
import { App, Display, Home, waitFor, leaveWizard, micFrom } from './harness';
import { pressInBar, waitForBar } from './hostBar';

const SHOTS = resolve(__dirname, '../../test-output/app-shell');
const TRAY_SCRIPT = 'window.__toggleMiniMode && window.__toggleMiniMode()';

let display: Display;
let audioDir: string;
let audio: AudioFixtures;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  audioDir = mkdtempSync(join(tmpdir(), 'murmelo-app-audio-'));
  audio = makeAudioFixtures(audioDir);
  display = await Display.start();
});

afterAll(async () => {
  await display?.stop();
  rmSync(audioDir, { recursive: true, force: true });
});

/** Starts the app whose microphone plays `wav`, optionally with a stored configuration. */
async function startApp(home: Home, wav: string, config?: Record<string, unknown>): Promise<App> {
  if (config) home.writeConfig(config);
  return App.start(display, home, micFrom(wav));
}

const shot = (app: App, name: string) => app.page.screenshot({ path: join(SHOTS, `${name}.png`) });

describe('main window', () => {
  let home: Home;
  let app: App;
  beforeAll(async () => {
    home = new Home();
    app = await startApp(home, audio.speech20);
    await leaveWizard(app);
  });
  afterAll(async () => {
    await app?.kill();
    home?.remove();
  });

  it('shows the main view after the wizard and meters a session', async () => {
    const size = await app.page.evaluate(() => [window.innerWidth, window.innerHeight]);
    expect(size).toEqual([420, 620]);
    expect(await app.page.$eval('.title', (el) => el.textContent)).toBe('Murmelo');
    await shot(app, 'idle');

    await app.page.click('.btn-start');
    await app.page.waitForSelector('.warmup-section');
    await app.page.click('.btn-start');
    await app.page.waitForSelector('.btn-stop');
    await app.page.waitForFunction(() => /^00:0[2-9]$/.test(document.querySelector('.timer')?.textContent ?? ''), {
      timeout: 15_000,
    });
    const level = await app.page.$eval('[class*="levelText"]', (el) => Number(el.textContent));
    await shot(app, 'metering');
    expect(level).toBeGreaterThan(0);

    await app.page.keyboard.press('Space');
    await app.page.waitForSelector('#summary-title');
    // Escape closes the summary instead of taking it into mini mode.
    await app.page.keyboard.press('Escape');
    await app.page.waitForFunction(() => !document.querySelector('#summary-title'));
    expect(await app.page.$('.app')).not.toBeNull();
  });

  it('switches to the mini bar and back from Escape and from the tray script', async () => {
    // Escape in the main view goes to the bar; in the bar (the host's window in front) it comes back.
    const ways = [
      { enter: () => app.page.keyboard.press('Escape'), leave: () => pressInBar(app, 'Escape') },
      { enter: () => app.page.evaluate(TRAY_SCRIPT), leave: () => app.page.evaluate(TRAY_SCRIPT) },
    ];
    for (const { enter, leave } of ways) {
      await enter();
      await waitForBar(app);
      const bar = await waitFor('the mini bar window', async () => {
        const w = await app.window();
        return w.width === 280 && (w.height === 44 || w.height === 84) ? w : undefined; // 84 once the sponsor row shows
      });
      expect(bar.decorated).toBe(false);
      await leave();
      await app.page.waitForSelector('.app');
      // Leaving ends with the window centred on the 1920 × 1080 screen; the next enter waits for that.
      await waitFor('the main window', async () => {
        const w = await app.window();
        return w.width === 420 && w.height === 620 && w.decorated && w.x === 750 && w.y === 230 ? w : undefined;
      });
    }
  });
});

describe('a loud voice over a stored limit', () => {
  let home: Home;
  let app: App;
  beforeAll(async () => {
    home = new Home();
    // The loud fixture meters around 50 here, so the stored limit is set below it.
    app = await startApp(home, audio.loud, { ...DEFAULT_CONFIG, threshold: 30.0 });
    await leaveWizard(app);
  });
  afterAll(async () => {
    await app?.kill();
    home?.remove();
  });

  it('reaches alert tier 3 on the main view', async () => {
    await app.page.waitForFunction(
      () => document.querySelector<HTMLInputElement>('.app input[type="range"]')?.value === '30',
    );
    await app.page.click('.btn-start');
    await app.page.click('.btn-start');
    await app.page.waitForFunction(() => document.querySelector('.app')?.classList.contains('alert-tier-3'), {
      timeout: 20_000,
    });
    await shot(app, 'tier-3');
  });
});
