// The real app's faces and overlays: the wizard keeps the normal window and its keys, a summary survives mini
// mode without logging its session twice, the dialogs take Escape, what scrolls has the theme's thin scroll
// bar, the session controls stay on screen at 420 × 620, and the tier-3 shake leaves the overlays still.
// Screenshots go to test-output/overlays/.
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Page } from 'puppeteer-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG } from '../../ui/tests/fixtures/config';
import { App, Display, Home, leaveWizard, micFrom, useAppFixtures } from './harness';
import { clickBar, waitForBar } from './hostBar';

const SHOTS = resolve(__dirname, '../../test-output/overlays');
const WAIT = { timeout: 30_000 } as const;

const fx = useAppFixtures('overlays', () => Display.start().catch(() => Display.start()));

/** Starts the app on a fresh home with `config` stored and the microphone fed from `wav`. */
async function launch(wav: string, config?: Record<string, unknown>): Promise<App> {
  const home = new Home();
  fx.homes.push(home);
  if (config) home.writeConfig({ ...DEFAULT_CONFIG, ...config });
  const app = await App.start(fx.display, home, micFrom(wav));
  fx.apps.push(app);
  return app;
}

const storedRecords = (page: Page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem('murmelo_session_history') ?? '[]').length as number);

/** Where an element sits in the window, and whether it is the element seen at its own centre. */
function onScreen(page: Page, selector: string) {
  return page.$eval(selector, (el) => {
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return {
      top: Math.round(r.top),
      bottom: Math.round(r.bottom),
      visible: r.top >= 0 && r.bottom <= innerHeight && hit !== null && el.contains(hit),
    };
  });
}

/** The main view's whole height against the window's. */
const viewFits = (page: Page) =>
  page.$eval('.app', (el) => ({ content: el.scrollHeight, window: el.clientHeight, scrolled: el.scrollTop }));

beforeAll(() => {
  mkdirSync(SHOTS, { recursive: true });
});

describe('the wizard', () => {
  it('keeps the normal window and its own keys, and brings the configured mini bar when it ends', async () => {
    const app = await launch(fx.audio.silence, { threshold: 70, mini_mode_default: true, mini_position: 'top-left' });
    const { page } = app;
    await page.waitForSelector('[data-step="intro"]', WAIT);
    // Two round trips after the document's own first call: its configuration has been applied by then.
    await app.invoke('get_config');
    await app.invoke('get_config');
    const normal = await app.window();
    expect([normal.width, normal.height, normal.decorated]).toEqual([420, 620, true]);

    // Escape leaves the window as it is; Space presses the focused wizard button instead of queueing a warm-up.
    await page.keyboard.press('Escape');
    await page.focus('[data-step="intro"] button');
    await page.keyboard.press('Space');
    await page.waitForSelector('[data-step="how"]');
    await app.invoke('get_config');
    expect(await app.window()).toMatchObject({ width: 420, height: 620, decorated: true });
    await page.screenshot({ path: join(SHOTS, 'wizard-with-mini-default.png') });

    const manual = await page.waitForSelector('[data-step="how"] ::-p-text(Set Manually)');
    await manual!.click();
    await waitForBar(app);
    await app.windowWhere('the bar in the top-left corner', (g) => g.width === 280 && g.height === 44 && g.x === 16);
    await clickBar(app, 'bar');
    await page.waitForSelector('.app .btn-start');
    expect(await page.$('.warmup-section')).toBeNull();
  });
});

describe('the main view', () => {
  /** Leaves the wizard over two stored sessions, so the history panel shows above the controls. */
  async function withHistory(app: App): Promise<void> {
    await app.page.evaluate(() => {
      const r = { date: '2025-01-31T14:05:09.123Z', score: 72, durationSeconds: 300, bestStreak: 40, threshold: 70 };
      localStorage.setItem('murmelo_session_history', JSON.stringify([r, { ...r, score: 81 }]));
    });
    await app.page.reload();
    await leaveWizard(app, 30_000);
    await app.page.waitForSelector('.app [data-sponsor]', WAIT);
  }

  /** Starts through the warm-up and waits until the clock has counted two seconds. */
  async function startSession(page: Page): Promise<void> {
    await page.click('.btn-start');
    await page.waitForSelector('.warmup-section');
    await page.click('.btn-start');
    await page.waitForFunction(() => /^00:0[2-9]$/.test(document.querySelector('.timer')?.textContent ?? ''), WAIT);
  }

  it('logs a stopped session once, also when mini mode took its summary down and brought it back', async () => {
    const app = await launch(fx.audio.speech20);
    const { page } = app;
    await withHistory(app);
    await startSession(page);
    await page.click('.btn-stop');
    await page.waitForSelector('#summary-title');
    expect(await storedRecords(page)).toBe(3);
    // The tray's "Mini Mode" there and back.
    for (let i = 0; i < 2; i++) await page.evaluate(() => window.__toggleMiniMode!());
    await page.waitForSelector('#summary-title');
    const done = await page.waitForSelector('::-p-text(Done)');
    await done!.click();
    await page.waitForFunction(() => !document.querySelector('#summary-title'));
    expect(await storedRecords(page)).toBe(3);
    await page.waitForSelector('::-p-text(3 sessions)');
  });

  it('gives the summary, the settings and the history table thin scroll bars in the theme colours', async () => {
    const app = await launch(fx.audio.speech20);
    const { page } = app;
    await page.evaluate(() => {
      const r = { date: '2025-01-31T14:05:09.123Z', score: 72, durationSeconds: 300, bestStreak: 40, threshold: 70 };
      localStorage.setItem('murmelo_session_history', JSON.stringify(Array.from({ length: 12 }, () => r)));
    });
    await page.reload();
    await leaveWizard(app, 30_000);
    /**
     * The scroll bar an element draws: its width (0 when it does not scroll) and its thumb's colour at rest. The
     * newer engine gives the thumb its hover colour while the pointer is anywhere over the element, so the
     * pointer goes to the window's corner first.
     */
    const bar = async (selector: string) => {
      await page.mouse.move(1, 1);
      return page.$eval(selector, (el) => {
        const style = getComputedStyle(el);
        const borders = parseFloat(style.borderLeftWidth) + parseFloat(style.borderRightWidth);
        return {
          scrolls: el.scrollHeight > el.clientHeight,
          width: (el as HTMLElement).offsetWidth - el.clientWidth - borders,
          thumb: getComputedStyle(el, '::-webkit-scrollbar-thumb').backgroundColor,
        };
      });
    };
    const thin = { scrolls: true, width: 6, thumb: 'rgba(255, 255, 255, 0.15)' };

    await page.click('::-p-text(Show All)');
    const table = await page.waitForSelector('[class*="_detailList_"]');
    expect(await bar('[class*="_detailList_"]')).toEqual(thin);
    await table!.evaluate((el) => el.scrollTo(0, 40));
    await page.screenshot({ path: join(SHOTS, 'history-table-scroll-bar.png') });

    await startSession(page);
    await page.click('.btn-stop');
    await page.waitForSelector('#summary-title');
    expect(await bar('[aria-labelledby="summary-title"]')).toEqual(thin);
    await page.$eval('[aria-labelledby="summary-title"]', (el) => el.scrollTo(0, 120));
    await page.screenshot({ path: join(SHOTS, 'summary-scroll-bar.png') });
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('#summary-title'));

    // The settings card scrolls once the window is shorter than it.
    await page.click('.footer-actions .privacy-link');
    await page.waitForSelector('#settings-title');
    await app.display.x('xdotool', 'windowsize', (await app.window()).id, '420', '360');
    await page.waitForFunction(() => innerHeight === 360);
    expect(await bar('[aria-labelledby="settings-title"]')).toEqual(thin);
    await page.screenshot({ path: join(SHOTS, 'settings-scroll-bar.png') });
  });

  it('keeps the session controls on screen at 420 × 620 and closes a dialog on Escape', async () => {
    const app = await launch(fx.audio.speech20);
    const { page } = app;
    await withHistory(app);
    // Idle with history: Start in view without scrolling, every row still there in its order.
    expect(await onScreen(page, '.btn-start')).toMatchObject({ visible: true });
    const rows = await page.$$eval('.app > *', (els) => els.map((r) => r.className.split('_')[1] ?? r.className));
    expect(rows.filter((r) => r !== 'container')).toEqual(['header', 'main-row', 'card', 'controls', 'footer-row']);
    expect(rows.indexOf('card')).toBeGreaterThanOrEqual(6);
    await page.screenshot({ path: join(SHOTS, 'idle-with-history.png') });
    // Scrolled to its end, the history and the sponsor pass under the controls, which stay put above the footer.
    await page.$eval('.app', (el) => el.scrollTo(0, el.scrollHeight));
    for (const el of ['.btn-start', '.footer-row']) expect(await onScreen(page, el)).toMatchObject({ visible: true });
    await page.screenshot({ path: join(SHOTS, 'idle-scrolled.png') });

    // Escape closes an open dialog and does not take the window into mini mode.
    await page.click('.footer-actions .privacy-link');
    await page.waitForSelector('#settings-title');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('#settings-title'));
    expect(await page.$('.app')).not.toBeNull();
    expect(await app.window()).toMatchObject({ width: 420, height: 620 });

    // Active: the whole view fits, so title and timer are never cut.
    await startSession(page);
    const fit = await viewFits(page);
    expect(fit.content).toBeLessThanOrEqual(fit.window);
    for (const el of ['.title', '.timer', '.btn-pause', '.btn-stop'])
      expect(await onScreen(page, el)).toMatchObject({ visible: true });
    await page.screenshot({ path: join(SHOTS, 'active.png') });
  });

  it('keeps an open dialog still while the tier-3 alert shakes the view', async () => {
    const app = await launch(fx.audio.loud, { threshold: 40 });
    const { page } = app;
    await leaveWizard(app, 30_000);
    await page.click('.btn-start');
    await page.waitForSelector('.warmup-section');
    await page.click('.btn-start');
    await page.waitForSelector('.app.alert-tier-3', WAIT);
    expect(await onScreen(page, '.btn-stop')).toMatchObject({ visible: true });
    await page.screenshot({ path: join(SHOTS, 'tier-3.png') });

    // The footer is at the foot of the scrolled view; the dialog must still cover the window, unmoved.
    await page.click('.footer-actions .privacy-link');
    await page.waitForSelector('#settings-title');
    // Frame by frame until the view has shaken through a dozen frames and moved, or a frame cap is reached.
    const seen = await page.evaluate(
      () =>
        new Promise<{ left: number[]; top: number[]; cover: number[]; shaking: number; viewAt: string[] }>((done) => {
          const out = { left: [] as number[], top: [] as number[], cover: [] as number[], shaking: 0 };
          const viewAt = new Set<string>();
          const card = document.querySelector('[aria-modal="true"]')!;
          const layer = card.parentElement!;
          let frames = 0;
          const sample = () => {
            const r = card.getBoundingClientRect();
            const l = layer.getBoundingClientRect();
            out.left.push(r.left);
            out.top.push(r.top);
            out.cover.push(l.left, l.top, l.right - innerWidth, l.bottom - innerHeight);
            const view = document.querySelector('.app.alert-tier-3');
            if (view) {
              out.shaking++;
              const v = view.getBoundingClientRect();
              viewAt.add(`${v.left},${v.top}`);
            }
            if (++frames < 600 && (out.shaking < 12 || viewAt.size < 3)) requestAnimationFrame(sample);
            else done({ ...out, viewAt: [...viewAt] });
          };
          requestAnimationFrame(sample);
        }),
    );
    // A cooldown may drop the alert for a while; the view must have shaken while the dialog stayed put.
    expect(seen.shaking).toBeGreaterThanOrEqual(12);
    expect(seen.viewAt.length).toBeGreaterThanOrEqual(3);
    expect(new Set(seen.left).size).toBe(1);
    expect(new Set(seen.top).size).toBe(1);
    expect(new Set(seen.cover)).toEqual(new Set([0]));
    await page.screenshot({ path: join(SHOTS, 'tier-3-settings.png') });
  });
});
