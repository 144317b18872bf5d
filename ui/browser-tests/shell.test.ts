// The built UI document in headless Chromium with a recording host in place of the real one, streaming a
// recording's levels: the session flow, the meters moving with speech, the alert classes and the in-window keys.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG } from '../tests/fixtures/config';
import { buildApp, launchBrowser, serve } from './chromium';
import { makeAudioFixtures, type AudioFixtures } from './fixtures';
import { installPageHost, wavLevels, type LevelRead } from './pageHost';

interface HostCall {
  name: string;
  args: Record<string, unknown>;
}

let workDir: string;
let fixtures: AudioFixtures;
let site: { url: string; close: () => Promise<void> };
/** What the host streams while a session meters, set per describe block. */
let levels: LevelRead[] = [];

beforeAll(async () => {
  workDir = mkdtempSync(join(tmpdir(), 'murmelo-shell-'));
  fixtures = makeAudioFixtures(join(workDir, 'audio'));
  site = await serve(await buildApp('browser-shell'));
});

afterAll(async () => {
  await site?.close();
  rmSync(workDir, { recursive: true, force: true });
});

/**
 * Opens the document at the window's size with a recording host transport installed before any script of
 * the page runs, then passes the wizard, so the main view shows.
 */
async function openApp(browser: Browser, config: Record<string, unknown> = DEFAULT_CONFIG): Promise<Page> {
  const page = await browser.newPage();
  await page.setViewport({ width: 420, height: 620 });
  await installPageHost(page, { config, levels });
  await page.goto(site.url);
  const skip = await page.waitForSelector('[data-step="intro"] ::-p-text(Skip Setup)');
  await skip!.click();
  await page.waitForSelector('.app');
  return page;
}

const hostCalls = (page: Page, name: string) =>
  page.evaluate(
    (n) =>
      ((window as unknown as { __hostCalls: HostCall[] }).__hostCalls ?? [])
        .filter((c) => c.name === n)
        .map((c) => c.args),
    name,
  );

const appClass = (page: Page) => page.$eval('.app', (el) => el.className);
const exists = async (page: Page, selector: string) => (await page.$(selector)) !== null;
const text = (page: Page, selector: string) => page.$eval(selector, (el) => el.textContent ?? '');

/** Starts a session the way a user does: Start shows the warm-up, Start in it starts metering. */
async function startSession(page: Page): Promise<void> {
  await page.click('.btn-start');
  await page.waitForSelector('.warmup-section');
  await page.click('.btn-start');
  await page.waitForSelector('.btn-stop');
}

describe('speech from the microphone', () => {
  let browser: Browser;
  let close: () => Promise<void>;
  beforeAll(async () => {
    levels = wavLevels(fixtures.speech20);
    ({ browser, close } = await launchBrowser({ lang: 'en-US' }));
  });
  afterAll(async () => close());

  it('goes from Start through the warm-up to metering, and the gauge follows the voice', async () => {
    const page = await openApp(browser);
    expect(await hostCalls(page, 'get_config')).toEqual([{}]);
    expect(await appClass(page)).toBe('app');
    expect(await text(page, '[class*="levelText"]')).toBe('0');

    await page.click('.btn-start');
    await page.waitForSelector('.warmup-section');
    expect(await text(page, '.warmup-title')).toBe('Vocal Warm-Up');
    expect(await text(page, '.controls')).toBe('StartMini Mode');
    await page.click('.btn-start');
    await page.waitForSelector('.btn-stop');
    expect(await exists(page, '.warmup-section')).toBe(false);
    expect(await text(page, '.btn-pause')).toBe('Pause');

    // Sample the gauge's number and arc for two seconds of speech.
    const samples = await page.evaluate(async () => {
      const seen: { level: number; offset: string | null }[] = [];
      for (let i = 0; i < 40; i++) {
        await new Promise((r) => setTimeout(r, 50));
        const level = Number(document.querySelector('[class*="levelText"]')?.textContent);
        const arc = document.querySelector('[class*="filledArc"]');
        seen.push({ level, offset: arc?.getAttribute('stroke-dashoffset') ?? null });
      }
      return seen;
    });
    const levels = samples.map((s) => s.level);
    expect(Math.max(...levels)).toBeGreaterThan(8);
    expect(new Set(levels).size).toBeGreaterThan(5);
    expect(new Set(samples.map((s) => s.offset).filter(Boolean)).size).toBeGreaterThan(5);
    // The one-second tick runs the header clock: mm:ss.
    await page.waitForFunction(() => /^00:0[2-9]$/.test(document.querySelector('.timer')?.textContent ?? ''), {
      timeout: 10_000,
    });
    await page.close();
  });

  it('runs the keys as the table says, ignoring them inside the slider', async () => {
    const page = await openApp(browser);

    // Inside the limit slider, Space and Escape belong to the slider alone.
    await page.focus('.app input[type="range"]');
    await page.keyboard.press('Space');
    await page.keyboard.press('Escape');
    expect(await exists(page, '.warmup-section')).toBe(false);
    expect(await exists(page, '.app')).toBe(true);
    await page.$eval('.app input[type="range"]', (el) => (el as HTMLElement).blur());

    // Space twice from idle: warm-up, then metering.
    await page.keyboard.press('Space');
    await page.waitForSelector('.warmup-section');
    await page.keyboard.press('Space');
    await page.waitForSelector('.btn-stop');

    // "P" (Shift held) does nothing; "p" pauses and resumes.
    await page.keyboard.down('Shift');
    await page.keyboard.press('KeyP');
    await page.keyboard.up('Shift');
    expect(await text(page, '.btn-pause')).toBe('Pause');
    await page.keyboard.press('KeyP');
    await page.waitForSelector('.timer.timer-paused');
    expect(await text(page, '.btn-pause')).toBe('Resume');
    await page.keyboard.press('KeyP');
    await page.waitForFunction(() => document.querySelector('.timer')?.className === 'timer');

    // Escape goes to the mini bar (the page asks the host to paint it) and back, with the host asked each time.
    await page.keyboard.press('Escape');
    await page.waitForFunction(
      () =>
        ((window as unknown as { __hostCalls?: { name: string }[] }).__hostCalls ?? []).some(
          (c) => c.name === 'set_mini_bar',
        ),
      { polling: 50 },
    );
    await page.keyboard.press('Escape');
    await page.waitForSelector('.app');
    expect(await hostCalls(page, 'set_mini_mode')).toEqual([
      { active: true, position: 'top-right' },
      { active: false },
    ]);

    // "r" while active does nothing; Space stops and, a second having counted, opens the summary.
    await page.waitForFunction(() => document.querySelector('.timer')?.textContent !== '00:00', { timeout: 10_000 });
    await page.keyboard.press('KeyR');
    expect(await exists(page, '.btn-stop')).toBe(true);
    await page.keyboard.press('Space');
    await page.waitForSelector('#summary-title');
    expect(await exists(page, '.timer')).toBe(false);

    // While the summary shows, the keys are its own: "r" leaves it, Escape closes it with the counters kept.
    await page.keyboard.press('KeyR');
    expect(await exists(page, '#summary-title')).toBe(true);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('#summary-title'));
    expect(await exists(page, '.app')).toBe(true);
    expect(await text(page, '.main-row [class*="_value_"]')).not.toBe('00:00');

    // Back on the idle view, "R" does nothing and "r" resets the counters.
    await page.keyboard.down('Shift');
    await page.keyboard.press('KeyR');
    await page.keyboard.up('Shift');
    expect(await text(page, '.main-row [class*="_value_"]')).not.toBe('00:00');
    await page.keyboard.press('KeyR');
    await page.waitForFunction(() => document.querySelector('.main-row [class*="_value_"]')?.textContent === '00:00');

    // With the counters at 0, a start and an immediate stop opens no summary.
    await startSession(page);
    await page.keyboard.press('Space');
    await page.waitForSelector('.btn-start');
    expect(await exists(page, '#summary-title')).toBe(false);
    await page.close();
  });

  it('does not let Space press the focused session button a second time', async () => {
    const page = await openApp(browser);
    await page.click('.btn-start'); // focus stays on the button that now reads Start in the warm-up
    await page.waitForSelector('.warmup-section');
    await page.keyboard.press('Space');
    await page.waitForSelector('.btn-stop');
    // Had the key also clicked the focused button, that click would have run the button's own action
    // (warm-up or pause) on top of the start, which shows once the session is stopped.
    await new Promise((r) => setTimeout(r, 200));
    expect(await text(page, '.btn-pause')).toBe('Pause');
    await page.click('.btn-stop');
    await page.waitForSelector('.btn-start');
    expect(await exists(page, '.warmup-section')).toBe(false);
    await page.close();
  });

  it('shows the microphone error line when the chosen device cannot be opened', async () => {
    const page = await openApp(browser, { ...DEFAULT_CONFIG, selected_mic: 'no-such-microphone' });
    await page.click('.btn-start');
    await page.waitForSelector('.warmup-section');
    await page.click('.btn-start');
    await page.waitForSelector('.error');
    expect(await text(page, '.error')).toBe('The chosen microphone was not found. Plug it in or choose another one.');
    expect(await exists(page, '.btn-start')).toBe(true);
    await page.close();
  });
});

describe('a loud voice from the microphone', () => {
  let browser: Browser;
  let close: () => Promise<void>;
  beforeAll(async () => {
    levels = wavLevels(fixtures.loud);
    ({ browser, close } = await launchBrowser({ lang: 'en-US' }));
  });
  afterAll(async () => close());

  it('raises the alert classes on the main view tier by tier', async () => {
    // The fixture meters around 50 here; a stored limit of 30 (applied from the configuration) puts it
    // well over the limit the whole time.
    const page = await openApp(browser, { ...DEFAULT_CONFIG, threshold: 30.0 });
    await page.waitForFunction(
      () => document.querySelector<HTMLInputElement>('.app input[type="range"]')?.value === '30',
    );
    await startSession(page);
    for (const tier of [1, 2, 3]) {
      await page.waitForFunction(
        (n) => document.querySelector('.app')?.classList.contains(`alert-tier-${n}`),
        { timeout: 15_000 },
        tier,
      );
    }
    const look = await page.$eval('.app', (el) => ({
      bg: getComputedStyle(el).backgroundColor,
      animation: getComputedStyle(el).animationName,
      // The glow drawn over the window pulses.
      pulse: getComputedStyle(el, '::after').animationName,
    }));
    expect(look.bg).toBe('rgb(31, 0, 7)');
    expect([look.animation, look.pulse]).toEqual(['alert-shake', 'alert-pulse']);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.querySelector('.app')?.className === 'app');
    await page.close();
  });
});
