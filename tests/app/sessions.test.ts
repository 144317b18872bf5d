// Sessions in the real app outlive it: every start greets with the wizard, and the summaries' records, their
// timelines and the history panel come back after a restart from the persistent web profile. A session stopped
// in the mini bar is recorded at its stop, and presses while the microphone opens start nothing after it.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makeAudioFixtures, type AudioFixtures } from '../../ui/browser-tests/fixtures';
import { App, Display, Home, leaveWizard, pressUntilShown, micFrom, waitFor } from './harness';
import { clickBar, pressInBar, waitForBar } from './hostBar';
import { storeField } from './pageStore';

let display: Display;
let home: Home;
let audioDir: string;
let audio: AudioFixtures;
let app: App | undefined;

const start = () => App.start(display, home, micFrom(audio.speech20));

/** Start (through the warm-up), meter for two seconds, stop, close the summary. */
async function runSession(a: App): Promise<void> {
  // The previous summary may still be closing over the button: a click then is lost.
  await pressUntilShown(a.page, '.btn-start', '.warmup-section');
  await a.page.click('.btn-start');
  await a.page.waitForFunction(() => /^00:0[2-9]$/.test(document.querySelector('.timer')?.textContent ?? ''), {
    timeout: 20_000,
  });
  await a.page.click('.btn-stop');
  await a.page.waitForSelector('#summary-title');
  // The summary shows the session's timeline: one column for its first minute.
  const columns = await a.page.$eval('[aria-labelledby="summary-title"] [role="img"]', (el) => el.children.length);
  expect(columns).toBe(1);
  const done = await a.page.waitForSelector('::-p-text(Done)');
  await done!.click();
  await a.page.waitForFunction(() => !document.querySelector('#summary-title'));
}

const storedRecords = (a: App) =>
  a.page.evaluate(() => JSON.parse(localStorage.getItem('murmelo_session_history') ?? '[]').length as number);

const freshHome = () => {
  const h = new Home();
  homes.push(h);
  return h;
};
const homes: Home[] = [];

declare global {
  interface Window {
    /** A microphone held shut by the test: `opened` counts the requests, `open` lets the pending ones through. */
    __slowMic?: { requests: number; open: () => void };
  }
}

/**
 * Makes the host's capture open only when the test says so, as a headset switching profile does: the
 * document's calls to open it are held at the bridge until `open`.
 */
async function holdMicrophone(a: App): Promise<void> {
  await a.page.evaluate(async () => {
    type Bridge = { call(id: number, name: string, args: string): void };
    const bridge = (await (window as unknown as { __shellIpc: Promise<Bridge> }).__shellIpc) as Bridge;
    const real = bridge.call.bind(bridge);
    const waiting: (() => void)[] = [];
    const gate = { requests: 0, open: () => waiting.splice(0).forEach((go) => go()) };
    window.__slowMic = gate;
    bridge.call = (id, name, args) => {
      if (name !== 'capture_start') return real(id, name, args);
      gate.requests++;
      waiting.push(() => real(id, name, args));
    };
  });
}

const micRequests = (a: App) => a.page.evaluate(() => window.__slowMic!.requests);

/** In the host's mini bar: Start, until the session clock counts `seconds`, then Stop. */
async function miniSession(a: App, seconds: number): Promise<void> {
  const from = await storeField<number>(a.page, 'sessionSeconds');
  await clickBar(a, 'toggle');
  await waitFor('the session running', async () => ((await storeField(a.page, 'isActive')) ? true : undefined));
  await waitFor(
    'the clock',
    async () => ((await storeField<number>(a.page, 'sessionSeconds')) - from >= seconds ? true : undefined),
    20_000,
  );
  await clickBar(a, 'toggle');
  await waitFor('the session stopped', async () => ((await storeField(a.page, 'isActive')) ? undefined : true));
}

beforeAll(async () => {
  audioDir = mkdtempSync(join(tmpdir(), 'murmelo-app-audio-'));
  audio = makeAudioFixtures(audioDir);
  display = await Display.start();
  home = new Home();
});

afterAll(async () => {
  await app?.kill();
  await display?.stop();
  home?.remove();
  homes.forEach((h) => h.remove());
  rmSync(audioDir, { recursive: true, force: true });
});

describe('sessions across a restart', () => {
  it('records two sessions, then shows the wizard and the same history after a restart', async () => {
    app = await start();
    await leaveWizard(app);
    await runSession(app);
    await runSession(app);
    expect(await storedRecords(app)).toBe(2);
    await app.page.waitForSelector('::-p-text(2 sessions)');
    expect(await app.quit()).toBe(0);

    app = await start();
    await app.page.waitForSelector('[data-step="intro"]', { timeout: 20_000 });
    expect(await storedRecords(app)).toBe(2);
    await leaveWizard(app);
    await app.page.waitForSelector('::-p-text(2 sessions)');

    // A past session's timeline opens from the table. The host's test input is its only microphone, so no
    // microphone row appears above the panel later to move it.
    await app.page.click('::-p-text(Show All)');
    const newest = await app.page.waitForSelector('[role="button"][aria-expanded="false"]');
    await newest!.click();
    const label = await app.page.waitForSelector('section [role="img"]');
    expect(await label!.evaluate((el) => el.getAttribute('aria-label'))).toMatch(/^Session timeline, \d\d:\d\d, /);
    // The next tests find their app's window on the screen: this one goes.
    await app.kill();
    app = undefined;
  });
});

describe('stopping a session', () => {
  it('ignores presses while the microphone opens, and nothing opens it again after Stop', async () => {
    app = await App.start(display, freshHome(), micFrom(audio.speech20));
    await leaveWizard(app);
    await holdMicrophone(app);
    await app.page.keyboard.press('Space');
    await app.page.waitForSelector('.warmup-section');
    await app.page.keyboard.press('Space');
    await waitFor('the microphone request', async () => ((await micRequests(app!)) === 1 ? true : undefined));
    // Still opening: Space and Start once more, as an impatient user does. Neither arms a warm-up nor asks
    // for a second capture.
    await app.page.keyboard.press('Space');
    expect(await app.page.$('.warmup-section')).toBeNull();
    await app.page.click('.btn-start');
    expect(await app.page.$('.warmup-section')).toBeNull();
    expect(await micRequests(app)).toBe(1);
    await app.page.evaluate(() => window.__slowMic!.open());
    await app.page.waitForFunction(() => /^00:0[2-9]$/.test(document.querySelector('.timer')?.textContent ?? ''), {
      timeout: 20_000,
    });
    await app.page.click('.btn-stop');
    await app.page.waitForSelector('#summary-title');
    // No warm-up waits behind the summary to start capture when its breaths end.
    expect(await app.page.$('.warmup-section')).toBeNull();
    expect(await app.page.$('.btn-start')).not.toBeNull();
    expect(await micRequests(app)).toBe(1);
    expect(await storedRecords(app)).toBe(1);
    await app.kill();
    app = undefined;
  });

  it('records a session stopped in the mini bar at once, whether R or Quit follows', async () => {
    const h = freshHome();
    app = await App.start(display, h, micFrom(audio.speech20));
    await leaveWizard(app);
    await app.page.keyboard.press('Escape');
    await waitForBar(app);

    await miniSession(app, 2);
    // R in the bar resets the counters before the main view, and with it the summary, ever returns.
    await pressInBar(app, 'r');
    await waitFor('the counters reset', async () =>
      (await storeField<number>(app!.page, 'sessionSeconds')) === 0 ? true : undefined,
    );
    expect(await storedRecords(app)).toBe(1);

    await miniSession(app, 1);
    expect(await app.quit()).toBe(0);
    app = await App.start(display, h, micFrom(audio.speech20));
    expect(await storedRecords(app)).toBe(2);
  });
});
