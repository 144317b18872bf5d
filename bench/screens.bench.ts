// Screenshots of fixed states of the main view (idle, metering and at tier 3) for comparing two builds by eye
// and pixel by pixel; the host paints the mini bar. Runs only when BENCH_SHOTS names a folder.
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import preact from '@preact/preset-vite';
import type { Page } from 'puppeteer-core';
import { build } from 'vite';
import { describe, it } from 'vitest';
import { launchBrowser, repoRoot, serve } from '../ui/browser-tests/chromium';

const SHOTS = process.env.BENCH_SHOTS;

type Store = {
  getState(): {
    setLevel(level: number): void;
    setActive(active: boolean): void;
    toggleMiniMode(): void;
  };
  setState(fields: Record<string, unknown>): void;
};

/** A transport that answers the calls the shell makes at start-up and in mini mode. */
function stubHost(): void {
  (window as unknown as Record<string, unknown>)['__MURMELO_TEST_TRANSPORT__'] = {
    call(name: string) {
      if (name === 'get_config') return Promise.resolve({ threshold: 70, selected_mic: 'default' });
      if (name === 'save_config' || name === 'set_mini_mode') return Promise.resolve(null);
      return Promise.reject(`Command ${name} not found`);
    },
  };
  // Endless animations stand still at their first keyframe, so a picture does not depend on when it is taken.
  document.addEventListener('DOMContentLoaded', () => {
    const style = document.createElement('style');
    style.textContent =
      '*, *::before, *::after { animation-play-state: paused !important; animation-delay: 0s !important; }';
    document.head.append(style);
  });
}

/** 120 levels of a fixed speech-like course around `base`, then `tier` set as the alert tier. */
async function drive(page: Page, base: number, tier: number, active = true): Promise<void> {
  await page.evaluate(
    (b: number, t: number, a: boolean) => {
      const store = (window as unknown as { __store: Store }).__store;
      store.getState().setActive(a);
      for (let i = 0; i < 120; i++) {
        const level = a ? Math.round(b + 18 * Math.sin(i * 0.37) + 8 * Math.sin(i * 1.3)) : 0;
        store.getState().setLevel(Math.max(0, Math.min(100, level)));
      }
      store.setState({ effectiveTier: t, alertTier: t, sessionSeconds: a ? 247 : 0 });
    },
    base,
    tier,
    active,
  );
  // Transitions end.
  await new Promise((r) => setTimeout(r, 400));
}

describe.skipIf(!SHOTS)('screenshots of fixed states', () => {
  it('main view', async () => {
    const dir = resolve(SHOTS!);
    mkdirSync(dir, { recursive: true });
    const outDir = join(repoRoot, 'build', 'bench-screens');
    await build({
      configFile: false,
      root: join(repoRoot, 'bench', 'screens'),
      base: './',
      logLevel: 'warn',
      plugins: [preact()],
      build: { outDir, emptyOutDir: true, target: 'chrome102', modulePreload: false, assetsInlineLimit: 0 },
    });
    const site = await serve(outDir);
    const { browser, close } = await launchBrowser({ lang: 'en-US' });
    try {
      const page = await browser.newPage();
      await page.setViewport({ width: 420, height: 620, deviceScaleFactor: 1 });
      await page.evaluateOnNewDocument(stubHost);
      await page.goto(site.url);
      const skip = await page.waitForSelector('[data-step="intro"] ::-p-text(Skip Setup)');
      await skip!.click();
      await page.waitForSelector('.app');
      await page.waitForFunction(() => !document.querySelector('[data-step="intro"]'));
      const shot = (name: string) => page.screenshot({ path: join(dir, `${name}.png`) });
      await drive(page, 0, 0, false);
      await shot('main-idle');
      await drive(page, 40, 0);
      await shot('main-metering');
      await drive(page, 88, 3);
      await shot('main-tier3');
      // The pulses at their peak: every animation a quarter second in (half a tier-3 pulse).
      const peak = async () => {
        const style = await page.addStyleTag({
          content: '*, *::before, *::after { animation-delay: -0.25s !important; }',
        });
        await new Promise((r) => setTimeout(r, 100));
        return () => style.evaluate((e) => e.remove());
      };
      let unpeak = await peak();
      await shot('main-tier3-peak');
      await unpeak();
      // The mini bar is the host's: its pictures are the references of host/tests/fixtures/mini_bar/.
    } finally {
      await close();
      await site.close();
    }
  });
});
