// The calibration wizard of the built UI document in headless Chromium, with a recording host in place of
// the real one that streams the levels of recorded speech.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG } from '../tests/fixtures/config';
import { buildApp, launchBrowser, serve } from './chromium';
import { makeAudioFixtures } from './fixtures';
import { installPageHost, wavLevels, type LevelRead } from './pageHost';

const WAIT = { timeout: 60_000, polling: 100 } as const;

let workDir: string;
let site: { url: string; close: () => Promise<void> };
let browser: Browser;
let closeBrowser: () => Promise<void>;
let speech: LevelRead[];

beforeAll(async () => {
  workDir = mkdtempSync(join(tmpdir(), 'murmelo-wizard-'));
  const fixtures = makeAudioFixtures(join(workDir, 'audio'));
  speech = wavLevels(fixtures.speech20);
  site = await serve(await buildApp('browser-wizard'));
  ({ browser, close: closeBrowser } = await launchBrowser({ lang: 'en-US' }));
});

afterAll(async () => {
  await closeBrowser?.();
  await site?.close();
  if (workDir) rmSync(workDir, { recursive: true, force: true });
});

interface PageRecord {
  countdown: string[];
}

/** Opens the document with a host that answers `config`, and a record of every countdown text shown, in order. */
async function openApp(config: Record<string, unknown>): Promise<Page> {
  const page = await browser.newPage();
  await page.setViewport({ width: 420, height: 620 });
  await installPageHost(page, { config, levels: speech });
  await page.evaluateOnNewDocument(() => {
    const record: PageRecord = { countdown: [] };
    (window as unknown as { __record: PageRecord }).__record = record;
    new MutationObserver(() => {
      const shown = document.querySelector('[class*="countdown"]')?.textContent;
      if (shown && shown !== record.countdown[record.countdown.length - 1]) record.countdown.push(shown);
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  await page.goto(site.url);
  await page.waitForSelector('[data-step="intro"]');
  return page;
}

const record = (page: Page) =>
  page.evaluate(() => {
    const calls = (window as unknown as { __hostCalls: { name: string; args: unknown }[] }).__hostCalls;
    const names = calls.map((c) => c.name);
    return {
      hostCalls: calls,
      countdown: (window as unknown as { __record: PageRecord }).__record.countdown,
      captures: names.filter((n) => n === 'capture_start').length,
      // Every capture that opened was stopped again.
      capturesEnded: names.lastIndexOf('capture_stop') > names.lastIndexOf('capture_start'),
    };
  });

/** Clicks the button reading `label` on the wizard's page `step`. */
async function press(page: Page, step: string, label: string): Promise<void> {
  const button = await page.waitForSelector(`[data-step="${step}"] ::-p-text(${label})`, WAIT);
  await button!.click();
}

/** From the intro page through "Next", "Next" and the warm-up's "Skip" to listening. */
async function startListening(page: Page): Promise<void> {
  await press(page, 'intro', 'Next');
  await press(page, 'how', 'Next');
  await press(page, 'breathe', 'Skip');
  await page.waitForSelector('[data-step="listening"]');
}

describe('calibration wizard with speech on the microphone', () => {
  it('listens for ten seconds, proposes a limit within 40–95, and accepting puts it in the store', async () => {
    const page = await openApp(DEFAULT_CONFIG);
    await startListening(page);
    await page.waitForSelector('[data-step="result"]', WAIT);

    const [average, limit] = await page.$$eval('[class*="resultValue"]', (els) =>
      els.map((el) => Number(el.textContent)),
    );
    // Speech was heard: only levels above 5 are kept, so their mean is at least 6.
    expect(average).toBeGreaterThanOrEqual(6);
    expect(limit).toBeGreaterThanOrEqual(40);
    expect(limit).toBeLessThanOrEqual(95);

    const seen = await record(page);
    expect(seen.countdown).toEqual(['10s', '9s', '8s', '7s', '6s', '5s', '4s', '3s', '2s', '1s']);
    expect(seen.captures).toBe(1);
    expect(seen.capturesEnded).toBe(true);

    await press(page, 'result', 'Use This Setting');
    await page.waitForSelector('.app');
    // The main limit slider shows the store's limit.
    expect(await page.$eval('.app input[type="range"]', (el) => Number((el as HTMLInputElement).value))).toBe(limit);
    // Accepting writes nothing to the settings file.
    expect((await record(page)).hostCalls.filter((c) => c.name === 'save_config')).toEqual([]);
    await page.close();
  });

  it('goes back to the how page with the error when the chosen microphone cannot be opened', async () => {
    const page = await openApp({ ...DEFAULT_CONFIG, selected_mic: 'no-such-microphone' });
    await press(page, 'intro', 'Next');
    await press(page, 'how', 'Next');
    await press(page, 'breathe', 'Skip');
    await page.waitForSelector('[data-step="how"] [role="alert"]', WAIT);
    expect(await page.$eval('[role="alert"]', (el) => el.textContent)).toBe(
      'The chosen microphone was not found. Plug it in or choose another one.',
    );

    // "Set Manually" leaves with the stored limit.
    await press(page, 'how', 'Set Manually');
    await page.waitForSelector('.app');
    expect(await page.$eval('.app input[type="range"]', (el) => (el as HTMLInputElement).value)).toBe('70');
    await page.close();
  });
});
