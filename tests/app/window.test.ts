// The real app's window behaves as one application: it never leaves its document, shows no browser menu,
// does not zoom, ignores dropped files and comes back by itself when its render process dies.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import type { Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { App, Display, Home, sleep, waitFor } from './harness';
import { storeField } from './pageStore';

const run = promisify(execFile);
const APP_URL = /^murmelo:\/\/app\//;
const HISTORY = JSON.stringify([
  { date: '2025-01-31T14:05:09.123Z', score: 80, durationSeconds: 60, bestStreak: 30, threshold: 70 },
]);

let display: Display;
let home: Home;
let app: App;

beforeAll(async () => {
  display = await Display.start();
  home = new Home();
  app = await App.start(display, home);
});

afterAll(async () => {
  await app?.kill();
  await display?.stop();
  home?.remove();
});

/** Marks the current document, so a reload or a navigation away shows as a missing mark. */
async function markDocument(): Promise<void> {
  await app.page.evaluate(() => ((window as unknown as { __mark: number }).__mark = 1));
}
async function stillMarked(): Promise<boolean> {
  return app.page.evaluate(() => (window as unknown as { __mark?: number }).__mark === 1);
}

/** The app's Chromium render processes, found among the app's descendants. */
async function renderProcesses(root: number): Promise<number[]> {
  const { stdout } = await run('ps', ['-eo', 'pid=,ppid=,args=']);
  const procs = stdout
    .split('\n')
    .map((l) => /^\s*(\d+)\s+(\d+)\s+(.*)$/.exec(l))
    .filter((m): m is RegExpExecArray => m !== null)
    .map((m) => ({ pid: Number(m[1]), ppid: Number(m[2]), args: m[3] }));
  const family = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of procs)
      if (!family.has(p.pid) && family.has(p.ppid)) {
        family.add(p.pid);
        grew = true;
      }
  }
  // Renderers are forked by the sandboxed zygote and keep its command line; the other zygote forks
  // utility processes.
  const zygotes = new Set(
    procs
      .filter(
        (p) =>
          family.has(p.pid) && /QtWebEngineProcess --type=zygote/.test(p.args) && !/--no-zygote-sandbox/.test(p.args),
      )
      .map((p) => p.pid),
  );
  return procs.filter((p) => zygotes.has(p.ppid) && /QtWebEngineProcess/.test(p.args)).map((p) => p.pid);
}

async function killRenderer(): Promise<void> {
  const pids = await waitFor('a render process', async () => {
    const found = await renderProcesses(app.process.pid!);
    return found.length ? found : undefined;
  });
  for (const pid of pids) process.kill(pid, 'SIGKILL');
}

/** The document's page after a recovery: a new page, so a new DevTools target. */
async function recoveredPage(old: Page): Promise<Page> {
  return waitFor(
    'the recovered page',
    async () => (await app.browser.pages()).find((p) => p !== old && APP_URL.test(p.url())),
    20_000,
  );
}

/** Waits for the wizard's first step in a document whose bridge answers, local storage intact. */
async function wizardBack(page: Page): Promise<void> {
  await page.waitForSelector('[data-step="intro"]', { timeout: 20_000 });
  await page.waitForFunction(() => window.__murmeloBridge !== undefined, { timeout: 15_000 });
  const config = await page.evaluate(() => window.__murmeloBridge!.invoke('get_config', {}));
  expect(config).toMatchObject({ threshold: 70 });
  expect(await page.evaluate(() => localStorage.getItem('murmelo_session_history'))).toBe(HISTORY);
}

describe('the document', () => {
  it('stays on the app when a script, a plain link or a form tries to leave it, and nothing is opened', async () => {
    const leaves: [string, string][] = [
      ['location', "location.href = 'https://example.invalid/'"],
      ['file location', "location.href = 'file:///etc/passwd'"],
      ['data location', "location.href = 'data:text/html,<p>away</p>'"],
      [
        'plain link',
        "const a = document.createElement('a'); a.href = 'https://example.invalid/link'; document.body.appendChild(a); a.click();",
      ],
      [
        'form',
        "const f = document.createElement('form'); f.action = 'https://example.invalid/form'; f.method = 'get'; document.body.appendChild(f); f.submit();",
      ],
    ];
    for (const [name, script] of leaves) {
      await markDocument();
      await app.page.evaluate(script);
      await sleep(700);
      expect(app.page.url(), name).toMatch(APP_URL);
      expect(await stillMarked(), name).toBe(true);
    }
    expect(home.opened()).toEqual([]);
  });

  it('ignores a file dropped on the window', async () => {
    await markDocument();
    const cdp = await app.page.createCDPSession();
    const data = { items: [], files: ['/etc/hostname'], dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop'])
      await cdp.send('Input.dispatchDragEvent', { type: type as 'drop', x: 200, y: 300, data });
    await cdp.detach();
    await sleep(1000);
    expect(app.page.url()).toMatch(APP_URL);
    expect(await stillMarked()).toBe(true);
  });
});

describe('browser habits', () => {
  const scale = () =>
    app.page.evaluate(() => [window.devicePixelRatio, window.innerWidth, window.visualViewport?.scale ?? 1]);

  it('keeps the zoom from Ctrl+= and Ctrl+wheel, sent to the page and through the window', async () => {
    const before = await scale();
    expect(before).toEqual([1, 420, 1]);
    await app.page.keyboard.down('Control');
    await app.page.keyboard.press('Equal');
    await app.page.mouse.move(200, 300);
    await app.page.mouse.wheel({ deltaY: -300 });
    await app.page.keyboard.up('Control');

    const { id } = await app.window();
    await display.x('xdotool', 'windowactivate', '--sync', id);
    await display.x('xdotool', 'mousemove', '--window', id, '200', '300');
    await display.x('xdotool', 'key', 'ctrl+equal', 'ctrl+plus');
    await display.x('xdotool', 'keydown', 'ctrl', 'click', '--repeat', '3', '4', 'keyup', 'ctrl');
    await sleep(1000);
    expect(await scale()).toEqual(before);
  });

  it('opens no context menu on a right click', async () => {
    const { id } = await app.window();
    const visible = async () =>
      (await display.x('xdotool', 'search', '--onlyvisible', '--pid', String(app.process.pid)))
        .trim()
        .split(/\s+/)
        .filter(Boolean);
    const windows = await visible();
    await display.x('xdotool', 'mousemove', '--window', id, '200', '300', 'click', '3');
    await sleep(1000);
    expect(await visible()).toEqual(windows);
  });
});

describe('render process recovery', () => {
  let page: Page;

  it('reloads the document after the render process is killed, with local storage intact and the window normal', async () => {
    page = app.page;
    await page.evaluate((h) => localStorage.setItem('murmelo_session_history', h), HISTORY);
    const skip = await page.waitForSelector('[data-step="intro"] ::-p-text(Skip Setup)', { timeout: 15_000 });
    await skip!.click();
    await page.waitForSelector('.app');
    // Die as the mini bar: the fresh document starts outside mini mode, so the window must follow it.
    await page.keyboard.press('Escape');
    await waitFor('the mini bar', async () => {
      const w = await app.window();
      return w.width === 280 && (w.height === 44 || w.height === 84) ? w : undefined; // 84 once the sponsor row shows
    });

    await killRenderer();
    page = await recoveredPage(page);
    await wizardBack(page);
    await waitFor('the normal window', async () => {
      const w = await app.window();
      return w.width === 420 && w.height === 620 && w.decorated ? w : undefined;
    });
  });

  it('asks with a Reload button when it dies again soon, and reloads on it', async () => {
    const main = (await app.window()).id;
    await killRenderer();
    const message = await waitFor('the message', async () => {
      const ids = (await display.x('xdotool', 'search', '--onlyvisible', '--name', '^Murmelo$'))
        .split(/\s+/)
        .filter(Boolean);
      return ids.find((i) => i !== main);
    });
    // Nothing comes back until the user asks.
    await sleep(1500);
    expect((await app.browser.pages()).filter((p) => p !== page && APP_URL.test(p.url()))).toEqual([]);
    await display.x('xdotool', 'windowactivate', '--sync', message);
    await display.x('xdotool', 'key', 'Return');
    page = await recoveredPage(page);
    await wizardBack(page);
  });

  it('takes the global shortcuts in the recovered document', async () => {
    const skip = await page.waitForSelector('[data-step="intro"] ::-p-text(Skip Setup)', { timeout: 15_000 });
    await skip!.click();
    await page.waitForSelector('.app');
    // The document registers its shortcuts as it starts; a press before that is simply not taken.
    await waitFor(
      'the mini bar from Ctrl+Shift+M',
      async () => {
        await display.x('xdotool', 'key', 'ctrl+shift+m');
        return (await storeField(page, 'isMiniMode')) ? true : undefined;
      },
      30_000,
    );
    await waitFor('the bar', async () => {
      const w = await app.window();
      return w.width === 280 && !w.decorated ? w : undefined;
    });
    await display.x('xdotool', 'key', 'ctrl+shift+m');
    await page.waitForSelector('.app');
  });
});
