// The interface's languages in the real app: a language chosen in the settings changes the open views and
// the tray's tooltip at once and holds at the next start, and in every language each text fits its box in
// every face of the 420 × 620 window and in the mini bar, is drawn by fonts that hold its glyphs, and is
// put in capitals by its own language's case mapping. Screenshots and the fonts that drew each language go
// to test-output/languages/.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { de } from '../../ui/text/de';
import { en } from '../../ui/text/en';
import { es } from '../../ui/text/es';
import { fr } from '../../ui/text/fr';
import { ja } from '../../ui/text/ja';
import { ko } from '../../ui/text/ko';
import { pl } from '../../ui/text/pl';
import { ptBR } from '../../ui/text/ptBR';
import { ru } from '../../ui/text/ru';
import { tr } from '../../ui/text/tr';
import { zhCN } from '../../ui/text/zhCN';
import { CENTER, STROKE_WIDTH, TRACK_RADIUS } from '../../ui/views/gaugeGeometry';
import { App, Display, Home, leaveWizard, micFrom, pressUntilShown, useAppFixtures, waitFor } from './harness';
import { waitForBar } from './hostBar';

const SHOTS = resolve(__dirname, '../../test-output/languages');
const WAIT = { timeout: 30_000 } as const;
const CATALOGUES = { en, es, de, fr, 'pt-BR': ptBR, pl, tr, ru, ja, ko, 'zh-CN': zhCN } as const;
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

/** The characters each installed font family holds, as fontconfig lists them (every style together). */
function fontCharsets(): Map<string, Array<[number, number]>> {
  const out = new Map<string, Array<[number, number]>>();
  const listing = execFileSync('fc-list', ['--format', '%{family}\\t%{charset}\\n']).toString();
  for (const line of listing.split('\n')) {
    const [families, charset] = line.split('\t');
    if (!families || !charset) continue;
    const ranges = charset.split(' ').map((r): [number, number] => {
      const [from, to] = r.split('-').map((h) => parseInt(h, 16));
      return [from!, to ?? from!];
    });
    for (const family of families.split(',')) out.set(family, [...(out.get(family) ?? []), ...ranges]);
  }
  return out;
}

/** A text some of whose characters none of the fonts that drew it holds (they show as empty boxes). */
interface MissingGlyphs {
  face: string;
  text: string;
  fonts: string[];
  missing: string;
}

/**
 * Asks Chromium which platform fonts drew each element's own text (DevTools' CSS.getPlatformFontsForNode)
 * and checks that, for every character shown, one of those fonts holds it. Adds each font's glyphs to `used`.
 */
async function glyphsIn(
  page: Page,
  face: string,
  charsets: Map<string, Array<[number, number]>>,
  used: Map<string, number>,
): Promise<MissingGlyphs[]> {
  const texts = await page.evaluate(() => {
    const texts: string[] = [];
    for (const el of document.querySelectorAll('body *')) {
      const own = [...el.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.textContent ?? '');
      const r = el.getBoundingClientRect();
      if (!own.join('').trim() || r.width === 0 || r.height === 0 || el.tagName === 'OPTION') continue;
      el.setAttribute('data-glyph-probe', String(texts.length));
      // What is drawn: capitals where the style asks for them (innerText applies text-transform).
      texts.push(el instanceof HTMLElement && el.childNodes.length === 1 ? el.innerText : own.join(''));
    }
    return texts;
  });
  const cdp = await page.createCDPSession();
  const found: MissingGlyphs[] = [];
  try {
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument', { depth: 0 });
    const { nodeIds } = await cdp.send('DOM.querySelectorAll', { nodeId: root.nodeId, selector: '[data-glyph-probe]' });
    for (const nodeId of nodeIds) {
      const { attributes } = await cdp.send('DOM.getAttributes', { nodeId });
      const text = texts[Number(attributes[attributes.indexOf('data-glyph-probe') + 1])] ?? '';
      // A text that changes every frame (the level) may be between two layouts: asked again, it answers.
      let { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
      for (let i = 0; i < 10 && fonts.length === 0; i++) {
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
        ({ fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId }));
      }
      for (const f of fonts) used.set(f.familyName, (used.get(f.familyName) ?? 0) + f.glyphCount);
      const holds = (c: number) =>
        fonts.some((f) => (charsets.get(f.familyName) ?? []).some(([from, to]) => c >= from && c <= to));
      const missing = [...text].filter((c) => c.trim() && !holds(c.codePointAt(0)!));
      if (missing.length)
        found.push({ face, text, fonts: fonts.map((f) => f.familyName), missing: [...new Set(missing)].join('') });
    }
  } finally {
    await cdp.detach();
    await page.evaluate(() =>
      document.querySelectorAll('[data-glyph-probe]').forEach((el) => el.removeAttribute('data-glyph-probe')),
    );
  }
  return found;
}

/** Texts put in capitals by the style whose capitals are not the page language's own case mapping. */
async function capitalsIn(page: Page, face: string): Promise<string[]> {
  return page.evaluate((face) => {
    const lang = document.documentElement.lang;
    const wrong: string[] = [];
    for (const el of document.querySelectorAll('body *')) {
      // SVG text has no innerText to read its capitals from.
      if (!(el instanceof HTMLElement)) continue;
      if (getComputedStyle(el).textTransform !== 'uppercase' || el.childNodes.length !== 1) continue;
      const own = el.textContent ?? '';
      if (own.trim() && el.innerText !== own.toLocaleUpperCase(lang))
        wrong.push(`${face}: "${el.innerText}" for "${own}" in ${lang}`);
    }
    return wrong;
  }, face);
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

describe('every text fits, in glyphs it has and in its own capitals', () => {
  let app: App;
  let page: Page;
  let charsets: ReturnType<typeof fontCharsets>;

  beforeAll(async () => {
    charsets = fontCharsets();
    const home = new Home();
    fx.homes.push(home);
    // Two seconds of silence and four loud ones, over and over: every zone's name shows in turn. One app
    // for all the languages, so it is not among the apps each test's end stops.
    app = await App.start(fx.display, home, micFrom(fx.audio.silenceThenLoud));
    page = app.page;
    await page.waitForSelector('[data-step="intro"]', WAIT);
    const geometry = await app.window();
    expect([geometry.width, geometry.height]).toEqual([420, 620]);
    // Two sessions in the history, so its panel shows; dates in the afternoon, so a 12-hour clock is seen.
    await page.evaluate(() => {
      const r = { date: '2025-12-31T15:05:09.123Z', score: 82, durationSeconds: 3725, bestStreak: 640, threshold: 70 };
      localStorage.setItem('murmelo_session_history', JSON.stringify([r, { ...r, score: 91 }]));
    });
  }, 60_000);
  afterAll(async () => {
    await app?.kill();
  });

  it('finds a text that no font it was drawn with holds, and a capital by the default case mapping', async () => {
    // Javanese, which no installed font has: Chromium draws it in some font all the same, as empty boxes.
    await page.evaluate(() => {
      const probe = document.createElement('p');
      probe.id = 'probe';
      probe.textContent = 'Murmelo ꦲꦏ';
      document.body.append(probe);
      const upper = document.createElement('span');
      upper.id = 'upper';
      upper.lang = 'en';
      upper.style.textTransform = 'uppercase';
      upper.textContent = 'iyi';
      document.documentElement.lang = 'tr';
      document.body.append(upper);
    });
    const missing = await glyphsIn(page, 'probe', charsets, new Map());
    expect(missing.map((m) => [m.text, m.missing])).toEqual([['Murmelo ꦲꦏ', 'ꦲꦏ']]);
    expect(await capitalsIn(page, 'probe')).toEqual(['probe: "IYI" for "iyi" in tr']);
    await page.reload();
  });

  it.each(Object.keys(CATALOGUES) as Code[])(
    '%s: the wizard, the main view idle and metering, the history, summary, settings, privacy and mini bar',
    async (code) => {
      const overflows: Overflow[] = [];
      const boxes: MissingGlyphs[] = [];
      const capitals: string[] = [];
      const cat = CATALOGUES[code];
      const fonts = new Map<string, number>();
      const look = async (face: string) => {
        overflows.push(...(await overflowsIn(page, `${code} ${face}`)));
        boxes.push(...(await glyphsIn(page, `${code} ${face}`, charsets, fonts)));
        capitals.push(...(await capitalsIn(page, `${code} ${face}`)));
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
      // Which fonts drew this language, with their glyph counts, most first.
      const drawn = Object.fromEntries([...fonts].sort(([, a], [, b]) => b - a));
      writeFileSync(join(SHOTS, `${code}-fonts.json`), `${JSON.stringify(drawn, null, 2)}\n`);
      if (code === 'zh-CN' || code === 'ja' || code === 'ko') {
        const region = { 'zh-CN': 'SC', ja: 'JP', ko: 'KR' }[code];
        expect(Object.keys(drawn), code).toContain(`Noto Sans CJK ${region}`);
        expect(Object.keys(drawn), code).toContain(`Noto Sans Mono CJK ${region}`);
        // No ideograph in another region's forms.
        expect(
          Object.keys(drawn).filter((f) => /CJK/.test(f) && !f.endsWith(region)),
          code,
        ).toEqual([]);
      }
      expect(overflows).toEqual([]);
      expect(boxes).toEqual([]);
      expect(capitals).toEqual([]);
    },
    120_000,
  );
});
