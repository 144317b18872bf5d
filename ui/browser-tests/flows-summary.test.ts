// The built UI document in headless Chromium with a loud fake microphone: a session ends in a summary that
// logs it, the next one compares with it, and the export button delivers real files.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { SessionRecord } from '../engine';
import { sessionsCsv, sponsorClicksCsv } from '../flows/csv';
import { DEFAULT_CONFIG } from '../tests/fixtures/config';
import { buildApp, launchBrowser, serve } from './chromium';
import { makeAudioFixtures } from './fixtures';
import { installPageHost, wavLevels } from './pageHost';

// The capture's automatic gain holds even the loud file under the default limit of 70.
const CONFIG = { ...DEFAULT_CONFIG, threshold: 50 };
const WAIT = { timeout: 60_000, polling: 100 } as const;

let workDir: string;
let site: { url: string; close: () => Promise<void> };
let browser: Browser;
let closeBrowser: () => Promise<void>;
let page: Page;
let downloads: string;

beforeAll(async () => {
  workDir = mkdtempSync(join(tmpdir(), 'murmelo-flows-'));
  const { loud } = makeAudioFixtures(join(workDir, 'audio'));
  site = await serve(await buildApp('browser-flows'));
  ({ browser, close: closeBrowser } = await launchBrowser({ lang: 'en-US' }));
  downloads = join(workDir, 'downloads');
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

  page = await browser.newPage();
  await page.setViewport({ width: 420, height: 620 });
  // A host that answers the configuration and accepts saves, in place of the desktop one.
  await installPageHost(page, { config: CONFIG, levels: wavLevels(loud) });
  await page.goto(site.url);
  await (await page.waitForSelector('::-p-text(Skip Setup)'))!.click();
  await page.waitForSelector('.app');
});

afterAll(async () => {
  await closeBrowser?.();
  await site?.close();
  if (workDir) rmSync(workDir, { recursive: true, force: true });
});

/** The value shown over `label` in the figures row of the open summary. */
const summaryFigure = (label: string) =>
  page.evaluate((l) => {
    const card = document.querySelector('[aria-labelledby="summary-title"]');
    const labelEl = [...(card?.querySelectorAll('span') ?? [])].find((el) => el.textContent === l);
    return labelEl?.previousElementSibling?.textContent ?? null;
  }, label);

const formatClockText = (seconds: number) =>
  `${String(Math.floor(seconds / 60)).padStart(2, '0')}:${String(seconds % 60).padStart(2, '0')}`;
const summaryText = () => page.$eval('[aria-labelledby="summary-title"]', (el) => el.textContent ?? '');
const storedHistory = () =>
  page.evaluate(() => JSON.parse(localStorage.getItem('murmelo_session_history') ?? '[]') as SessionRecord[]);

/**
 * Start, Start (through the warm-up), then Stop once the main view's clock reads at least `seconds` and its
 * too-loud count at least 1.
 */
async function loudSession(seconds: number): Promise<void> {
  await page.click('.btn-start');
  await page.waitForSelector('.warmup-section');
  await page.click('.btn-start');
  await page.waitForSelector('.btn-stop');
  await page.waitForFunction(
    (n) => {
      const label = [...document.querySelectorAll('.main-row span')].find((el) => el.textContent === 'Too Loud');
      const [min, sec] = (document.querySelector('.timer')?.textContent ?? '0:0').split(':').map(Number);
      return Number(label?.previousElementSibling?.textContent) >= 1 && min * 60 + sec >= n;
    },
    WAIT,
    seconds,
  );
  await page.click('.btn-stop');
  await page.waitForSelector('#summary-title');
}

describe('session summary after a loud session', () => {
  it('counts the too-loud episode, logs the session and has nothing to compare with', async () => {
    await loudSession(2);
    expect(Number(await summaryFigure('Too Loud'))).toBeGreaterThanOrEqual(1);
    const history = await storedHistory();
    expect(history).toHaveLength(1);
    const [first] = history;
    expect(Object.keys(first)).toEqual(['date', 'score', 'durationSeconds', 'bestStreak', 'threshold', 'zoneMinutes']);
    expect(first.threshold).toBe(50);
    expect(first.durationSeconds).toBeGreaterThanOrEqual(1);
    // The timeline holds every counted second, and the summary draws it.
    expect(first.zoneMinutes!.flat().reduce((a, b) => a + b, 0)).toBe(first.durationSeconds);
    const timeline = await page.$eval('[aria-labelledby="summary-title"] [role="img"]', (el) => ({
      label: el.getAttribute('aria-label'),
      columns: el.children.length,
      width: el.getBoundingClientRect().width,
    }));
    expect(timeline.label).toMatch(/^Session timeline, \d\d:\d\d, mostly [A-Z ]+\. Too loud in 1 minute\.$/);
    expect(timeline.columns).toBe(first.zoneMinutes!.length);
    expect(timeline.width).toBeGreaterThan(250);
    expect(await summaryFigure('Duration')).toBe(
      `${String(Math.floor(first.durationSeconds / 60)).padStart(2, '0')}:${String(first.durationSeconds % 60).padStart(2, '0')}`,
    );
    expect(await summaryText()).toContain(`${first.score}`);
    expect(await summaryText()).not.toContain('vs last');
    await page.click('::-p-text(Done)');
    await page.waitForFunction(() => !document.querySelector('#summary-title'));
  });

  it('compares the next session with the first and shows both in the history panel', async () => {
    await loudSession((await storedHistory())[0].durationSeconds + 2);
    expect(await summaryText()).toMatch(/(\+\d+|-\d+|=) vs last/);
    const history = await storedHistory();
    expect(history).toHaveLength(2);
    // "Done" kept the counters, so the second record carries the totals of both runs.
    expect(history[1].durationSeconds).toBeGreaterThan(history[0].durationSeconds);
    await page.click('::-p-text(Done)');
    await page.waitForSelector('::-p-text(2 sessions)');
  });

  it("opens a past session's timeline from the history panel, by click and by key", async () => {
    const [older, newer] = await storedHistory();
    await page.click('::-p-text(Show All)');
    const rows = await page.$$('[role="button"][aria-expanded]');
    expect(rows).toHaveLength(2);
    const openTimelines = () =>
      page.$$eval('section [role="img"]', (els) => els.map((el) => el.getAttribute('aria-label')));
    await rows[0].click();
    await page.waitForSelector('section [role="img"]');
    expect(await openTimelines()).toEqual([expect.stringContaining(formatClockText(newer.durationSeconds))]);
    await rows[1].focus();
    await page.keyboard.press('Enter');
    await page.waitForFunction(
      (d) => document.querySelector('section [role="img"]')?.getAttribute('aria-label')?.includes(d),
      WAIT,
      formatClockText(older.durationSeconds),
    );
    expect(await openTimelines()).toHaveLength(1);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.querySelector('section [role="img"]'), WAIT);
    await page.click('::-p-text(Hide)');
  });

  it('keeps the largest possible history, timelines and all, through a session that adds to it', async () => {
    const saved = await page.evaluate(() => localStorage.getItem('murmelo_session_history'));
    // 30 records of a day each, every minute the widest JSON allows: the worst case the log can write.
    const widest = [10, 10, 10, 10, 20] as const;
    const full: SessionRecord[] = Array.from({ length: 30 }, (_, i) => ({
      date: new Date(Date.UTC(2026, 0, 1, i)).toISOString(),
      score: 50 + i,
      durationSeconds: 86_400,
      bestStreak: 600,
      threshold: 70,
      zoneMinutes: Array.from({ length: 1440 }, () => widest),
    }));
    const restart = async () => {
      await page.reload();
      await (await page.waitForSelector('::-p-text(Skip Setup)'))!.click();
      await page.waitForSelector('.app');
    };
    await page.evaluate((text) => localStorage.setItem('murmelo_session_history', text), JSON.stringify(full));
    await restart();
    await page.waitForSelector('::-p-text(30 sessions)');

    await loudSession(1);
    await page.click('::-p-text(Done)');
    await page.waitForFunction(() => !document.querySelector('#summary-title'));
    const written = await page.evaluate(() => localStorage.getItem('murmelo_session_history') ?? '');
    const log = JSON.parse(written) as SessionRecord[];
    // The oldest made way for the new one; no timeline was dropped to make the text fit.
    expect(log).toHaveLength(30);
    expect(log.slice(0, 29)).toEqual(full.slice(1));
    expect(log[29].zoneMinutes!.flat().reduce((x, y) => x + y, 0)).toBe(log[29].durationSeconds);
    expect(written.length).toBeLessThan(0.75 * 1024 * 1024);

    await page.evaluate((text) => localStorage.setItem('murmelo_session_history', text), saved!);
    await restart();
  });

  it('downloads the sessions and the sponsor clicks as files with the exact bytes', async () => {
    await page.evaluate(() =>
      localStorage.setItem('murmelo_sponsor_clicks', JSON.stringify({ 'mic,stand': 2, cable: 5 })),
    );
    const history = await storedHistory();
    const before = new Date().toISOString().slice(0, 10);
    await page.click('::-p-text(Export CSV)');
    await expect
      .poll(() => readdirSync(downloads).filter((f) => f.endsWith('.csv')).length, { timeout: 30_000 })
      .toBe(2);
    const after = new Date().toISOString().slice(0, 10);
    const files = readdirSync(downloads).sort();
    const stamp = files[0].match(/^murmelo-sessions-(\d{4}-\d{2}-\d{2})\.csv$/)?.[1];
    expect([before, after]).toContain(stamp);
    expect(files).toEqual([`murmelo-sessions-${stamp}.csv`, `murmelo-sponsor-clicks-${stamp}.csv`]);
    expect(readFileSync(join(downloads, files[0]), 'utf8')).toBe(sessionsCsv(history));
    expect(readFileSync(join(downloads, files[1]), 'utf8')).toBe(sponsorClicksCsv({ 'mic,stand': 2, cable: 5 }));
    expect(readFileSync(join(downloads, files[1]), 'utf8')).toBe('Sponsor ID,Clicks\ncable,5\n"mic,stand",2');
  });
});
