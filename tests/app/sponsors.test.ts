// The idle sponsor card in the real app, built without a feed origin: it shows the built-in entry, and a click
// hands the tagged link to the system's default handler through the host and counts it. The app's web view
// can read a feed from another origin that allows it.
import { createServer, type IncomingHttpHeaders } from 'node:http';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { BUILT_IN_FEED } from '../../ui/flows/sponsors';
import { App, Display, Home, waitFor } from './harness';

describe('sponsor card', () => {
  let display: Display;
  let home: Home;
  let app: App;

  beforeAll(async () => {
    display = await Display.start();
    home = new Home();
    app = await App.start(display, home);
    await app.page.waitForFunction(
      () => [...document.querySelectorAll('button')].some((b) => b.textContent?.trim() === 'Skip Setup'),
      { timeout: 20_000 },
    );
    await app.page.evaluate(() =>
      [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === 'Skip Setup')?.click(),
    );
    await app.page.waitForSelector('.app [data-sponsor]');
  });

  afterAll(async () => {
    await app?.kill();
    await display?.stop();
    home?.remove();
  });

  it('opens the built-in entry tagged with medium "sponsor" in the default handler and counts the click', async () => {
    const first = BUILT_IN_FEED.sponsors[0]!;
    expect(await app.page.$eval('[data-sponsor]', (el) => el.getAttribute('data-sponsor'))).toBe(first.id);
    // Below the fold the card passes under the session controls, which keep their place at the window's foot.
    await app.page.$eval('[data-sponsor]', (el) => el.scrollIntoView({ block: 'center' }));
    await app.page.click('[data-sponsor]');
    const opened = await waitFor(
      'a link handed to the default handler',
      async () => (home.opened().length > 0 ? home.opened() : undefined),
      20_000,
    );
    expect(opened).toEqual([`${first.url}?utm_source=murmelo&utm_medium=sponsor&utm_campaign=${first.id}`]);
    expect(await app.page.evaluate(() => localStorage.getItem('murmelo_sponsor_clicks'))).toBe(
      JSON.stringify({ [first.id]: 1 }),
    );
    // Nothing asked the network for a feed: this build has no feed origin.
    expect(
      await app.page.evaluate(
        () => performance.getEntriesByType('resource').filter((e) => e.name.includes('ads.json')).length,
      ),
    ).toBe(0);
  });

  it('reads a feed from a server of another origin that allows it, and names its own origin', async () => {
    let seen: IncomingHttpHeaders | undefined;
    const server = createServer((req, res) => {
      seen = req.headers;
      res
        .writeHead(200, { 'access-control-allow-origin': '*', 'content-type': 'application/json' })
        .end('{"sponsors":[],"settings":1}');
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const address = server.address();
      const url = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}/ads.json`;
      const body = await app.page.evaluate((u) => fetch(u).then((r) => r.json()), url);
      expect(body).toEqual({ sponsors: [], settings: 1 });
      expect(seen?.['origin']).toBe('murmelo://app');
    } finally {
      await new Promise<void>((resolve) => server.close(() => resolve()));
    }
  });
});
