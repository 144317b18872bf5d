// The mini bar's notice in every language, in Chromium at the bar's size: a start whose microphone is not
// there shows the "NO MIC" badge of each language inside the bar, in its own capitals, and leaves the meter
// room to show a level. Screenshots go to test-output/languages/<code>-mini-nomic.png.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'puppeteer-core';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { LANGUAGES, de, en, es, fr, ja, ko, pl, ptBR, ru, tr, zhCN, type Catalogue } from '../text';
import { launchBrowser, repoRoot, serve } from './chromium';
import { installPageHost } from './pageHost';

const CATALOGUES: Record<string, Catalogue> = { en, es, de, fr, 'pt-BR': ptBR, pl, tr, ru, ja, ko, 'zh-CN': zhCN };
const SHOTS = join(repoRoot, 'test-output', 'languages');

let site: { url: string; close: () => Promise<void> };
let browser: Browser;
let close: () => Promise<void>;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  const outDir = join(repoRoot, 'build', 'browser-mini-notice');
  await build({
    configFile: join(repoRoot, 'ui', 'vite.config.ts'),
    logLevel: 'warn',
    build: { outDir, emptyOutDir: true },
  });
  site = await serve(outDir);
  ({ browser, close } = await launchBrowser({ lang: 'en-US' }));
});

afterAll(async () => {
  await close?.();
  await site?.close();
});

describe("the mini bar's notice", () => {
  it.each(LANGUAGES.map((l) => l.code))('%s: "NO MIC" fits beside the meter', async (code) => {
    const cat = CATALOGUES[code]!;
    const page = await browser.newPage();
    await page.setViewport({ width: 420, height: 620 });
    // The chosen microphone is not among the inputs, so Start fails as a missing one does.
    const config = {
      threshold: 70.0,
      selected_mic: 'gone',
      mini_mode_default: true,
      sound_alerts: false,
      mini_position: 'top-right',
      window_x: null,
      window_y: null,
    };
    await installPageHost(page, { config, sources: [{ id: 'usb', label: 'USB Mic', default: true }] });
    await page.evaluateOnNewDocument((c) => localStorage.setItem('murmelo_language_choice', c), code);
    await page.goto(site.url);
    await (await page.waitForSelector(`[data-step="intro"] ::-p-text(${cat.calibration.skipSetup})`))!.click();
    await page.setViewport({ width: 280, height: 44 });
    await (await page.waitForSelector(`[aria-label="${cat.app.start}"]`))!.click();
    const badge = await page.waitForSelector('[role="status"]');
    expect(await badge!.evaluate((el) => el.textContent)).toBe(cat.app.badgeNoMic);

    const fit = await page.evaluate(() => {
      const badge = document.querySelector('[role="status"]') as HTMLElement;
      const meter = document.querySelector('[class*="_meterWrap_"]')!.getBoundingClientRect();
      const b = badge.getBoundingClientRect();
      return {
        cut: badge.scrollWidth > badge.clientWidth + 1,
        inside: b.left >= meter.right && b.right <= innerWidth,
        meter: meter.width,
        capitals: badge.innerText === (badge.textContent ?? '').toLocaleUpperCase(document.documentElement.lang),
      };
    });
    await page.screenshot({ path: join(SHOTS, `${code}-mini-nomic.png`) });
    expect(fit).toMatchObject({ cut: false, inside: true, capitals: true });
    // Room for the level to move in: at least a third of the bar.
    expect(fit.meter).toBeGreaterThan(280 / 3);
    await page.close();
  });
});
