// Sessions in the real app outlive it: every start greets with the wizard, and the summaries' records, their
// timelines and the history panel come back after a restart from the persistent web profile.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makeAudioFixtures, type AudioFixtures } from '../../ui/browser-tests/fixtures';
import { App, Display, Home, leaveWizard, pressUntilShown, micFrom } from './harness';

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

    // A past session's timeline opens from the table. The microphone row appears above the panel once the
    // devices are listed, moving it 56 px down: a press while that lands hits the sparkline above the button.
    await app.page.waitForSelector('#mic-select');
    await app.page.click('::-p-text(Show All)');
    const newest = await app.page.waitForSelector('[role="button"][aria-expanded="false"]');
    await newest!.click();
    const label = await app.page.waitForSelector('section [role="img"]');
    expect(await label!.evaluate((el) => el.getAttribute('aria-label'))).toMatch(/^Session timeline, \d\d:\d\d, /);
  });
});
