// The built UI document in headless Chromium, built with its sponsor feed on a real HTTP server on 127.0.0.1:
// a malformed feed leaves the built-in card, a good one replaces it, and a click opens the tagged link
// through the (recorded) host, is counted and lands in the exported clicks file.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { BUILT_IN_FEED } from '../flows/sponsors';
import { DEFAULT_CONFIG } from '../tests/fixtures/config';
import { buildApp, launchBrowser, serve } from './chromium';
import { installPageHost } from './pageHost';
const WAIT = { timeout: 60_000, polling: 100 } as const;

const GOOD_FEED = {
  sponsors: [
    {
      id: 'quiet-keys',
      brand: 'Quiet Keys',
      title: 'Silent switches for late-night raids',
      description: 'Keyboards your teammates will not hear.',
      url: 'https://shop.example/keys?ref=murmelo',
      icon: 'gear',
      category: 'gear',
      contextZones: ['GOOD'],
      priority: 1,
    },
    {
      id: 'sneaky',
      brand: 'X',
      title: 'Y',
      description: 'Z',
      url: 'javascript:alert(1)',
      icon: 'mic',
      contextZones: [],
      priority: 0,
    },
  ],
  settings: { rotationSeconds: 300 },
};

let workDir: string;
let feedServer: Server;
let feedBody = '';
let feedRequests = 0;
let site: { url: string; close: () => Promise<void> };
let browser: Browser;
let closeBrowser: () => Promise<void>;
let page: Page;
let downloads: string;
let feedUrl: string;

beforeAll(async () => {
  workDir = mkdtempSync(join(tmpdir(), 'murmelo-sponsors-'));
  feedServer = createServer((req, res) => {
    // Another origin than the page's: the feed must allow it, as the maker's server would.
    const headers = { 'access-control-allow-origin': '*', 'content-type': 'application/json' };
    if (req.url !== '/ads.json') return void res.writeHead(404, headers).end();
    feedRequests++;
    res.writeHead(200, headers).end(feedBody);
  });
  await new Promise<void>((resolve) => feedServer.listen(0, '127.0.0.1', resolve));
  const address = feedServer.address();
  const origin = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
  feedUrl = `${origin}/ads.json`;

  // The feed origin is a build setting: this document is built against the test's server.
  site = await serve(await buildApp('browser-sponsors', { VITE_SPONSOR_FEED_ORIGIN: origin }));

  ({ browser, close: closeBrowser } = await launchBrowser({ lang: 'en-US' }));
  downloads = join(workDir, 'downloads');
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

  page = await browser.newPage();
  await page.setViewport({ width: 420, height: 620 });
  await installPageHost(page, { config: DEFAULT_CONFIG });
});

afterAll(async () => {
  await closeBrowser?.();
  await site?.close();
  await new Promise<void>((resolve) => (feedServer ? feedServer.close(() => resolve()) : resolve()));
  if (workDir) rmSync(workDir, { recursive: true, force: true });
});

/** Opens the app, passes the wizard and waits until the page has the feed's answer in hand. */
async function openApp(): Promise<void> {
  const requests = feedRequests;
  await page.goto(site.url);
  await (await page.waitForSelector('::-p-text(Skip Setup)'))!.click();
  await page.waitForSelector('.app');
  await expect.poll(() => feedRequests, { timeout: 30_000 }).toBeGreaterThan(requests);
  await page.waitForFunction(
    (url) => performance.getEntriesByName(url).some((e) => (e as PerformanceResourceTiming).responseEnd > 0),
    WAIT,
    feedUrl,
  );
  // Two frames: the answer's parse and the card's redraw have run.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

/** The card's texts in order: icon, brand, title, description, tag, call to action. */
const cardTexts = () =>
  page.$eval('[data-sponsor]', (card) => [...card.querySelectorAll('span, p')].map((el) => el.textContent));
const stored = (key: string) => page.evaluate((k) => localStorage.getItem(k), key);

describe('sponsors from a feed server', () => {
  it.each([
    ['sponsors as an object', JSON.stringify({ sponsors: { a: GOOD_FEED.sponsors[0] }, settings: { a: 1 } })],
    ['no settings', JSON.stringify({ sponsors: GOOD_FEED.sponsors })],
    ['a truncated body', JSON.stringify(GOOD_FEED).slice(0, 40)],
  ])('a feed with %s leaves the built-in card and caches nothing', async (_name, body) => {
    feedBody = body;
    await openApp();
    const builtIn = BUILT_IN_FEED.sponsors[0]!;
    expect(await cardTexts()).toEqual([
      '🎓',
      builtIn.brand,
      builtIn.title,
      builtIn.description,
      'Recommended',
      'Learn More',
    ]);
    expect(await stored('murmelo_remote_sponsors')).toBeNull();
  });

  it('shows the first remote entry, opens its tagged link through the host, counts the click and exports it', async () => {
    feedBody = JSON.stringify(GOOD_FEED);
    await openApp();
    await page.waitForFunction(
      () => document.querySelector('[data-sponsor]')?.getAttribute('data-sponsor') === 'quiet-keys',
      WAIT,
    );
    expect(await cardTexts()).toEqual([
      '🎧',
      'Quiet Keys',
      'Silent switches for late-night raids',
      'Keyboards your teammates will not hear.',
      'Recommended',
      'Learn More',
    ]);
    expect(JSON.parse((await stored('murmelo_remote_sponsors'))!).data).toEqual(GOOD_FEED);

    await page.click('[data-sponsor]');
    const opened = () =>
      page.evaluate(() =>
        (window as unknown as { __hostCalls: { name: string; args: { path?: unknown } }[] }).__hostCalls
          .filter((c) => c.name === 'plugin:shell|open')
          .map((c) => c.args.path),
      );
    await expect.poll(opened, { timeout: 60_000 }).not.toHaveLength(0);
    expect(await opened()).toEqual([
      'https://shop.example/keys?ref=murmelo&utm_source=murmelo&utm_medium=sponsor&utm_campaign=quiet-keys',
    ]);
    expect(JSON.parse((await stored('murmelo_sponsor_clicks'))!)).toEqual({ 'quiet-keys': 1 });

    await page.click('::-p-text(Export CSV)');
    await expect
      .poll(() => readdirSync(downloads).filter((f) => f.endsWith('.csv')), { timeout: 30_000 })
      .toHaveLength(1);
    const [file] = readdirSync(downloads);
    expect(file).toMatch(/^murmelo-sponsor-clicks-\d{4}-\d{2}-\d{2}\.csv$/);
    expect(readFileSync(join(downloads, file!), 'utf8')).toBe('Sponsor ID,Clicks\nquiet-keys,1');
  });

  it('within the hour a new start uses the cache and asks the server nothing', async () => {
    const requests = feedRequests;
    await page.goto(site.url);
    await (await page.waitForSelector('::-p-text(Skip Setup)'))!.click();
    await page.waitForFunction(
      () => document.querySelector('[data-sponsor]')?.getAttribute('data-sponsor') === 'quiet-keys',
      WAIT,
    );
    expect(feedRequests).toBe(requests);
  });
});
