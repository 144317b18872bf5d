// The interface's languages in the real app: a language chosen in the settings changes the open views and
// the tray's tooltip at once and holds at the next start, and in every language each text fits its box in
// every face of the 420 × 620 window and in the mini bar. Screenshots go to test-output/languages/.
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Page } from 'puppeteer-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { de } from '../../ui/text/de';
import { en } from '../../ui/text/en';
import { es } from '../../ui/text/es';
import { fr } from '../../ui/text/fr';
import { ptBR } from '../../ui/text/ptBR';
import { CENTER, STROKE_WIDTH, TRACK_RADIUS } from '../../ui/views/gaugeGeometry';
import { App, Display, Home, leaveWizard, micFrom, pressUntilShown, useAppFixtures, waitFor } from './harness';
import { waitForBar } from './hostBar';

const SHOTS = resolve(__dirname, '../../test-output/languages');
const WAIT = { timeout: 30_000 } as const;
const CATALOGUES = { en, es, de, fr, 'pt-BR': ptBR } as const;
type Code = keyof typeof CATALOGUES;

const fx = useAppFixtures('languages', () => Display.start({ tray: true }));

beforeAll(() => {
  mkdirSync(SHOTS, { recursive: true });
});

async function launch(home: Home, wav = fx.audio.speech20): Promise<App> {
  const app = await App.start(fx.display, home, micFrom(wav));
  fx.apps.push(app);
  return app;
}

const tooltip = async (app: App) => ((await app.invoke('get_tray_state')).value as { tooltip: string }).tooltip;
const text = (page: Page, selector: string) => page.$eval(selector, (el) => el.textContent ?? '');

/** Starts a session through the warm-up and waits until its clock has counted `seconds`. */
async function startSession(page: Page, seconds = 2): Promise<void> {
  await pressUntilShown(page, '.btn-start', '.warmup-section');
  await page.click('.btn-start');
  await page.waitForFunction(
    (s) => Number((document.querySelector('.timer')?.textContent ?? '00:00').split(':')[1]) >= s,
    WAIT,
    seconds,
  );
}

describe('choosing a language', () => {
  it('changes the main view, the open dialog and the tray tooltip at once, and holds at the next start', async () => {
    const home = new Home();
    fx.homes.push(home);
    let app = await launch(home);
    await leaveWizard(app);
    await startSession(app.page);
    await waitFor('an English tooltip', async () => (/ · limit \d+$/.test(await tooltip(app)) ? true : undefined));
    const config = () => (existsSync(home.configFile) ? readFileSync(home.configFile, 'utf8') : 'none');
    const before = config();

    await pressUntilShown(app.page, `.footer-actions ::-p-text(${en.settings.link})`, '#settings-language');
    expect(await app.page.$eval('#settings-language', (el) => (el as HTMLSelectElement).value)).toBe('system');
    await app.page.select('#settings-language', 'de');
    await app.page.waitForFunction(
      (title) => document.querySelector('#settings-title')?.textContent === title,
      WAIT,
      de.settings.title,
    );
    expect(await text(app.page, '.btn-stop')).toBe(de.app.stop);
    expect(await app.page.evaluate(() => document.documentElement.lang)).toBe('de');
    const zones = Object.values(de.zones).join('|');
    await waitFor('a German tooltip', async () =>
      new RegExp(`^(${zones}) · \\d\\d:\\d\\d · Limit \\d+$`).test(await tooltip(app)) ? true : undefined,
    );
    // The choice lives in the web profile; the settings file is not written for it.
    expect(config()).toBe(before);

    await app.quit();
    fx.apps.splice(fx.apps.indexOf(app), 1);
    app = await launch(home);
    await app.page.waitForSelector(`[data-step="intro"] ::-p-text(${de.calibration.skipSetup})`, WAIT);
    await (await app.page.$(`[data-step="intro"] ::-p-text(${de.calibration.skipSetup})`))!.click();
    await pressUntilShown(app.page, `.footer-actions ::-p-text(${de.settings.link})`, '#settings-language');
    expect(await app.page.$eval('#settings-language', (el) => (el as HTMLSelectElement).value)).toBe('de');
    expect(await text(app.page, '.btn-start')).toBe(de.app.start);
  });
});

/** A text that does not fit: where, what, and by how much. */
interface Overflow {
  face: string;
  element: string;
  text: string;
  sizes: string;
}

/**
 * Every element showing text of its own that is wider than its box, runs past the box it sits in or out of
 * the window, or (SVG text) out of its drawing.
 */
async function overflowsIn(page: Page, face: string): Promise<Overflow[]> {
  // Measured at rest: an alert's shake moves the whole view for a moment, which is no text out of its box.
  const still = await page.addStyleTag({ content: '*, *::before, *::after { animation: none !important; }' });
  // The gauge's texts sit inside its ring, whose inner edge is this far from its centre.
  const ring = { centre: CENTER, inner: TRACK_RADIUS - STROKE_WIDTH / 2 };
  const found = await page.evaluate(
    (face, ring) => {
      const found: Overflow[] = [];
      const describe = (el: Element) =>
        `${el.tagName.toLowerCase()}${el.id ? `#${el.id}` : ''}.${[...el.classList].join('.')}`;
      const ownText = (el: Element) =>
        [...el.childNodes]
          .filter((n) => n.nodeType === Node.TEXT_NODE)
          .map((n) => n.textContent ?? '')
          .join('')
          .trim();
      const shown = (el: Element) => {
        const r = el.getBoundingClientRect();
        return r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== 'hidden';
      };
      // Data cut short by design (sponsor texts, device names), not texts of the catalogue.
      const data = '[class*="_inlineDesc_"], [class*="_sponsorText_"], #mic-select';
      for (const el of document.querySelectorAll('body *')) {
        if (el.matches(data)) continue;
        const own = el instanceof HTMLSelectElement ? (el.selectedOptions[0]?.textContent ?? '') : ownText(el);
        if (!own || el.tagName === 'OPTION' || !shown(el)) continue;
        const r = el.getBoundingClientRect();
        const report = (sizes: string) => found.push({ face, element: describe(el), text: own, sizes });
        if (el instanceof SVGElement) {
          if (el.matches('[class*="_zoneText_"], [class*="_levelText_"], [class*="_streakText_"]')) {
            const b = (el as SVGGraphicsElement).getBBox();
            const corners = [b.x, b.x + b.width].flatMap((x) => [b.y, b.y + b.height].map((y) => [x, y] as const));
            const far = Math.max(...corners.map(([x, y]) => Math.hypot(x - ring.centre, y - ring.centre)));
            if (far > ring.inner) report(`corner ${far.toFixed(1)} from the centre, ring from ${ring.inner}`);
            continue;
          }
          const svg = (el as SVGGraphicsElement).ownerSVGElement!.getBoundingClientRect();
          if (r.left < svg.left - 1 || r.right > svg.right + 1)
            report(`text ${r.left}-${r.right} svg ${svg.left}-${svg.right}`);
          continue;
        }
        if (r.left < -1 || r.right > innerWidth + 1) report(`left ${r.left} right ${r.right} window ${innerWidth}`);
        const style = getComputedStyle(el);
        if (style.display === 'inline') {
          // An inline run has no box of its own: it must stay inside the block that holds it.
          let block = el.parentElement;
          while (block && getComputedStyle(block).display === 'inline') block = block.parentElement;
          const b = block?.getBoundingClientRect();
          if (b && (r.left < b.left - 1 || r.right > b.right + 1))
            report(`run ${r.left}-${r.right} block ${b.left}-${b.right}`);
        } else if (el.scrollWidth > el.clientWidth + 1) {
          report(`scrollWidth ${el.scrollWidth} clientWidth ${el.clientWidth}`);
        }
      }
      return found;
    },
    face,
    ring,
  );
  await still.evaluate((el) => el.remove());
  return found;
}

/** Waits until the element whose class holds `name` shows `zone`, the longest zone name in most languages. */
function zoneShown(page: Page, name: string, zone: string) {
  return page.waitForFunction(
    (name, zone) => document.querySelector(`[class*="${name}"]`)?.textContent === zone,
    WAIT,
    name,
    zone,
  );
}

describe('every text fits', () => {
  it('in the wizard, the main view idle and metering, the history, summary, settings, privacy and mini bar', async () => {
    const home = new Home();
    fx.homes.push(home);
    // Two seconds of silence and four loud ones, over and over: every zone's name shows in turn.
    const app = await launch(home, fx.audio.silenceThenLoud);
    const { page } = app;
    await page.waitForSelector('[data-step="intro"]', WAIT);
    const geometry = await app.window();
    expect([geometry.width, geometry.height]).toEqual([420, 620]);
    // Two sessions in the history, so its panel shows; dates in the afternoon, so a 12-hour clock is seen.
    await page.evaluate(() => {
      const r = { date: '2025-12-31T15:05:09.123Z', score: 82, durationSeconds: 3725, bestStreak: 640, threshold: 70 };
      localStorage.setItem('murmelo_session_history', JSON.stringify([r, { ...r, score: 91 }]));
    });

    const overflows: Overflow[] = [];
    for (const code of Object.keys(CATALOGUES) as Code[]) {
      const cat = CATALOGUES[code];
      const look = async (face: string) => {
        overflows.push(...(await overflowsIn(page, `${code} ${face}`)));
        await page.screenshot({ path: join(SHOTS, `${code}-${face}.png`) });
      };
      /** The open dialog's card scrolled to its end, for the screenshot of its lower half. */
      const lookAtEnd = async (face: string) => {
        await page.$eval('[role="dialog"]', (card) => card.scrollTo(0, card.scrollHeight));
        await page.waitForFunction(() => {
          const card = document.querySelector('[role="dialog"]')!;
          return card.scrollTop + card.clientHeight >= card.scrollHeight - 1;
        });
        await page.screenshot({ path: join(SHOTS, `${code}-${face}-end.png`) });
      };
      await page.evaluate((c) => localStorage.setItem('murmelo_language_choice', c), code);
      await page.reload();

      // The wizard, step by step, through ten seconds of listening to its result.
      await page.waitForSelector(`[data-step="intro"] ::-p-text(${cat.calibration.next})`, WAIT);
      await look('wizard-intro');
      await lookAtEnd('wizard-intro');
      await page.click('[data-step="intro"] button');
      await page.waitForSelector('[data-step="how"]');
      await look('wizard-how');
      await page.click('[data-step="how"] button');
      await page.waitForSelector('[data-step="breathe"]');
      await look('wizard-breathe');
      await (await page.waitForSelector(`[data-step="breathe"] ::-p-text(${cat.breathing.skip})`))!.click();
      await page.waitForSelector('[data-step="listening"]');
      await look('wizard-listening');
      await page.waitForSelector('[data-step="result"]', WAIT);
      await look('wizard-result');
      // The default limit, under which the loud part reaches TOO LOUD.
      await (await page.waitForSelector(`[data-step="result"] ::-p-text(${cat.calibration.setManually})`))!.click();

      await page.waitForSelector('.app .btn-start');
      await look('main-idle');
      await (await page.waitForSelector(`::-p-text(${cat.history.showAll})`))!.click();
      await page.waitForSelector(`::-p-text(${cat.history.hide})`);
      await look('history');
      await pressUntilShown(page, `.footer-actions ::-p-text(${cat.settings.link})`, '#settings-language');
      await look('settings');
      await lookAtEnd('settings');
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => !document.querySelector('#settings-language'));
      await pressUntilShown(page, `.footer-actions ::-p-text(${cat.privacy.link})`, '#privacy-title');
      await look('privacy');
      await lookAtEnd('privacy');
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => !document.querySelector('#privacy-title'));

      await pressUntilShown(page, '.btn-start', '.warmup-section');
      await look('warmup');
      await page.click('.btn-start');
      await zoneShown(page, '_zoneText_', cat.zones.TOO_LOUD);
      await look('metering');
      await page.click('.btn-pause');
      await page.waitForSelector(`.btn-pause ::-p-text(${cat.app.resume})`);
      await look('paused');
      await page.click('.btn-pause');

      await page.evaluate(() => window.__toggleMiniMode!());
      await app.windowWhere('the mini bar', (g) => g.width === 280);
      // The host paints the bar (its texts are the page's, in this language): the page shows nothing to look at.
      await waitForBar(app);
      await page.evaluate(() => window.__toggleMiniMode!());
      await app.windowWhere('the normal window', (g) => g.width === 420 && g.height === 620);
      await page.waitForSelector('.app .btn-stop');

      await page.click('.btn-stop');
      await page.waitForSelector('#summary-title');
      await look('summary');
      await lookAtEnd('summary');
      await (await page.waitForSelector(`::-p-text(${cat.summary.done})`))!.click();
      await page.waitForFunction(() => !document.querySelector('#summary-title'));
    }
    expect(overflows).toEqual([]);
  });
});
