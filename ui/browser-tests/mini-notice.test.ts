// The mini bar's notice in every language, in Chromium: a start whose microphone is not there puts the
// "NO MIC" badge of each language, in its own capitals, with the whole line as its tooltip and the alert's
// tone, into the record the host's bar draws. (That it fits beside the meter is the host's painting:
// host/tests/mini_bar_test.cpp.)
import type { Browser } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG } from '../tests/fixtures/config';
import { LANGUAGES, de, en, es, fr, ja, ko, pl, ptBR, ru, tr, zhCN, type Catalogue } from '../text';
import { buildApp, launchBrowser, serve } from './chromium';
import { installPageHost } from './pageHost';

const CATALOGUES: Record<string, Catalogue> = { en, es, de, fr, 'pt-BR': ptBR, pl, tr, ru, ja, ko, 'zh-CN': zhCN };

let site: { url: string; close: () => Promise<void> };
let browser: Browser;
let close: () => Promise<void>;

beforeAll(async () => {
  site = await serve(await buildApp('browser-mini-notice'));
  ({ browser, close } = await launchBrowser({ lang: 'en-US' }));
});

afterAll(async () => {
  await close?.();
  await site?.close();
});

describe("the mini bar's notice", () => {
  it.each(LANGUAGES.map((l) => l.code))('%s: "NO MIC" in the record the host draws', async (code) => {
    const cat = CATALOGUES[code]!;
    const page = await browser.newPage();
    await page.setViewport({ width: 420, height: 620 });
    // The chosen microphone is not among the inputs, so Start fails as a missing one does.
    const config = { ...DEFAULT_CONFIG, selected_mic: 'gone', mini_mode_default: true };
    await installPageHost(page, { config, sources: [{ id: 'usb', label: 'USB Mic', default: true }] });
    await page.evaluateOnNewDocument((c) => localStorage.setItem('murmelo_language_choice', c), code);
    await page.goto(site.url);
    await (await page.waitForSelector(`[data-step="intro"] ::-p-text(${cat.calibration.skipSetup})`))!.click();
    await page.setViewport({ width: 280, height: 44 });
    // The page asks the host to paint the bar; the stand-in host records what it was asked.
    const record = () =>
      page.evaluate(() => {
        const calls = (window as unknown as { __hostCalls?: { name: string; args: { state?: unknown } }[] })
          .__hostCalls;
        return (calls ?? []).filter((c) => c.name === 'set_mini_bar').at(-1)?.args.state as
          { badge: string; badgeTooltip: string; badgeTone: string; text: { start: string } } | undefined;
      });
    await page.waitForFunction(
      () =>
        ((window as unknown as { __hostCalls?: { name: string }[] }).__hostCalls ?? []).some(
          (c) => c.name === 'set_mini_bar',
        ),
      { polling: 50 },
    );
    expect((await record())!.text.start).toBe(cat.app.start);
    // Start, as the host's bar sends a click on its start button.
    await page.evaluate(() =>
      (window as unknown as { __miniBarChannel: { onmessage(m: unknown): void } }).__miniBarChannel.onmessage({
        action: 'start',
      }),
    );
    await page.waitForFunction(
      (word: string) =>
        (window as unknown as { __hostCalls: { name: string; args: { state?: { badge?: string } } }[] }).__hostCalls
          .filter((c) => c.name === 'set_mini_bar')
          .at(-1)?.args.state?.badge === word,
      { polling: 50 },
      cat.app.badgeNoMic,
    );
    const shown = (await record())!;
    expect(shown.badgeTone).toBe('alert');
    expect(shown.badgeTooltip.length).toBeGreaterThan(shown.badge.length);
    const lang = await page.evaluate(() => document.documentElement.lang);
    expect(shown.badge).toBe(shown.badge.toLocaleUpperCase(lang));
    await page.close();
  });
});
