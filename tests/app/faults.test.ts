// Faults injected into the real app: a kill in the middle of config saves, a config folder it may not
// write, a config that is a folder, corrupt web storage, a page asking for the microphone, foreign frames
// calling the bridge, and a flood of calls. None may crash it, lose the config or widen what a page may do.
import { chmodSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { dirname, join } from 'node:path';
import type { Frame } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP, App, Display, Home, leaveWizard, sleep, waitFor, micFrom, useAppFixtures } from './harness';

// On a loaded machine the window manager can miss its first deadline; one more display is cheap.
const fx = useAppFixtures('faults', () => Display.start().catch(() => Display.start()));

function freshHome(): Home {
  const h = new Home();
  fx.homes.push(h);
  return h;
}

async function launch(home: Home, env: Record<string, string> = {}, exe = APP): Promise<App> {
  const app = await App.start(fx.display, home, env, exe);
  fx.apps.push(app);
  return app;
}

/** Render failures the document reported; the crash screen logs each one. */
function watchCrashes(app: App): string[] {
  const seen: string[] = [];
  app.page.on('console', (m) => {
    if (m.text().includes('Murmelo crashed')) seen.push(m.text());
  });
  app.page.on('pageerror', (e) => seen.push(String(e)));
  return seen;
}

const noCrashScreen = (app: App) =>
  app.page.evaluate(() => !document.body.textContent?.includes('Something went wrong'));

/** The record the n-th save of a burst sends: every field says which save it was. */
function burstRecord(n: number) {
  return {
    threshold: n + 0.5,
    selected_mic: `mic-${n}`,
    mini_mode_default: n % 2 === 0,
    sound_alerts: n % 3 === 0,
    mini_position: n % 2 === 0 ? 'bottom-left' : 'top-left',
  };
}

describe('the config file under faults', () => {
  it('holds the old or a newer whole record, never the defaults, when the app is killed mid-burst of saves', async () => {
    const home = freshHome();
    let last = 0;
    for (let round = 1; round <= 3; round++) {
      const app = await launch(home);
      // The record the previous round left is what the new process reads.
      if (round > 1) expect((await app.invoke('get_config')).value).toMatchObject(burstRecord(last));
      const base = round * 100_000;
      expect((await app.invoke('save_config', { config: burstRecord(base) })).ok).toBe(true);
      await app.page.evaluate((from: number) => {
        const w = window as unknown as { burst: { answered: number } };
        w.burst = { answered: 0 };
        void (async () => {
          for (let n = from + 1; ; n++) {
            const record = {
              threshold: n + 0.5,
              selected_mic: `mic-${n}`,
              mini_mode_default: n % 2 === 0,
              sound_alerts: n % 3 === 0,
              mini_position: n % 2 === 0 ? 'bottom-left' : 'top-left',
            };
            const call = window
              .__murmeloBridge!.invoke('save_config', { config: record })
              .then(() => w.burst.answered++);
            // A few saves in flight at once, as fast as the host answers.
            if (n % 4 === 0) await call;
          }
        })();
      }, base);
      const target = 20 + round * 15;
      await app.page.waitForFunction(
        (t: number) => (window as unknown as { burst: { answered: number } }).burst.answered >= t,
        { timeout: 30_000 },
        target,
      );
      await app.kill();
      fx.apps.splice(fx.apps.indexOf(app), 1);

      const text = readFileSync(home.configFile, 'utf8');
      const stored = JSON.parse(text) as { threshold: number };
      const n = stored.threshold - 0.5;
      expect(n).toBeGreaterThanOrEqual(base);
      // The host records the window position by itself whenever the window moves.
      const { window_x, window_y, ...rest } = stored as Record<string, unknown>;
      expect(rest).toEqual(burstRecord(n));
      for (const v of [window_x, window_y]) expect(v === null || typeof v === 'number').toBe(true);
      last = n;
    }
    // A kill between a save's write and its rename leaves the temporary file beside the record: one, for
    // certain, besides any the kills above left.
    writeFileSync(join(dirname(home.configFile), 'config.json.Xy12Zw'), '{"threshold": 4');
    const app = await launch(home);
    expect((await app.invoke('get_config')).value).toMatchObject(burstRecord(last));
    // The next start clears what saves cut short left.
    expect(readdirSync(dirname(home.configFile))).toEqual(['config.json']);
  });

  it('answers the system error for saves into a folder it may not write, keeps the file and runs on', async () => {
    const home = freshHome();
    mkdirSync(dirname(home.configFile), { recursive: true });
    const before = '{"threshold":42.0,"selected_mic":"kept","mini_mode_default":false}';
    writeFileSync(home.configFile, before);
    chmodSync(dirname(home.configFile), 0o555);
    // Root writes anywhere; without the override capability it meets the folder's mode like anyone.
    const exe = join(home.root, 'murmelo-without-override.sh');
    writeFileSync(
      exe,
      `#!/bin/sh\nif [ "$(id -u)" = 0 ]; then exec setpriv --bounding-set=-dac_override,-dac_read_search -- '${APP}'; fi\nexec '${APP}'\n`,
      { mode: 0o755 },
    );
    try {
      const app = await launch(home, {}, exe);
      const crashes = watchCrashes(app);
      expect((await app.invoke('get_config')).value).toMatchObject({ threshold: 42, selected_mic: 'kept' });
      const saved = await app.invoke('save_config', { config: burstRecord(1) });
      expect(saved.ok).toBe(false);
      expect(String(saved.value)).toMatch(/denied/i);
      expect(readFileSync(home.configFile, 'utf8')).toBe(before);
      // The UI's own saves (a limit change) and the host's position record fail quietly.
      await leaveWizard(app);
      await app.page.evaluate(() => window.__murmeloBridge!.invoke('set_always_on_top', { value: false }));
      expect(await noCrashScreen(app)).toBe(true);
      expect(crashes).toEqual([]);
      expect(await app.quit()).toBe(0);
      fx.apps.splice(fx.apps.indexOf(app), 1);
      expect(readFileSync(home.configFile, 'utf8')).toBe(before);
      expect(readdirSync(dirname(home.configFile))).toEqual(['config.json']);
    } finally {
      chmodSync(dirname(home.configFile), 0o755);
    }
  });

  it('reads a config that is a folder as the defaults and refuses to save over it', async () => {
    const home = freshHome();
    mkdirSync(home.configFile, { recursive: true });
    writeFileSync(join(home.configFile, 'inside.txt'), 'mine');
    const app = await launch(home);
    expect((await app.invoke('get_config')).value).toMatchObject({ threshold: 70, selected_mic: 'default' });
    const saved = await app.invoke('save_config', { config: burstRecord(2) });
    expect(saved.ok).toBe(false);
    expect(typeof saved.value).toBe('string');
    expect(String(saved.value)).not.toBe('');
    expect(readFileSync(join(home.configFile, 'inside.txt'), 'utf8')).toBe('mine');
    await leaveWizard(app);
    expect(await noCrashScreen(app)).toBe(true);
    expect(await app.quit()).toBe(0);
    fx.apps.splice(fx.apps.indexOf(app), 1);
    expect(readdirSync(home.configFile)).toEqual(['inside.txt']);
  });
});

/** Start (through the warm-up) and wait until the session clock shows `seconds`. */
async function startSession(app: App, seconds = 2): Promise<void> {
  // Pressed through the DOM: the idle view's cards may still move the button while they load.
  await app.page.waitForSelector('.btn-start');
  await app.page.$eval('.btn-start', (b) => (b as HTMLButtonElement).click());
  await app.page.waitForSelector('.warmup-section');
  await app.page.$eval('.btn-start', (b) => (b as HTMLButtonElement).click());
  await waitForClock(app, seconds);
}

async function waitForClock(app: App, seconds: number): Promise<void> {
  await app.page.waitForFunction(
    (s: number) => {
      const m = /^(\d\d):(\d\d)$/.exec(document.querySelector('.timer')?.textContent ?? '');
      return m !== null && Number(m[1]) * 60 + Number(m[2]) >= s;
    },
    { timeout: 30_000 },
    seconds,
  );
}

async function stopSession(app: App): Promise<void> {
  await app.page.$eval('.btn-stop', (b) => (b as HTMLButtonElement).click());
  await app.page.waitForSelector('#summary-title');
  const done = await app.page.waitForSelector('::-p-text(Done)');
  await done!.click();
  await app.page.waitForFunction(() => !document.querySelector('#summary-title'));
}

const storedHistory = (app: App) =>
  app.page.evaluate(() => JSON.parse(localStorage.getItem('murmelo_session_history') ?? 'null') as unknown);

describe('web storage and the microphone under faults', () => {
  const corrupt: [string, Record<string, string>][] = [
    [
      'texts that are not JSON',
      {
        murmelo_session_history: '[{"date":',
        murmelo_shortcuts: '{toggle: Ctrl+V}',
        murmelo_remote_sponsors: '\u0000\uffff',
        murmelo_sponsor_clicks: 'NaN',
      },
    ],
    [
      'JSON of the wrong shapes',
      {
        murmelo_session_history: '[1,null,"x",[],{"date":5,"score":"high"},{"durationSeconds":-1e308}]',
        murmelo_shortcuts: '{"toggle":5,"mini":null,"__proto__":{"toggle":"Ctrl+Q"}}',
        murmelo_remote_sponsors: '{"data":{"sponsors":[null,5,{"id":{}}],"settings":1},"fetchedAt":1e308}',
        murmelo_sponsor_clicks: '{"a":"1","__proto__":5,"b":1e999}',
      },
    ],
  ];

  it.each(corrupt)('starts, meters and records a session with %s in every stored key', async (_, values) => {
    const home = freshHome();
    const app = await launch(home, micFrom(fx.audio.speech20));
    await app.page.evaluate((v: Record<string, string>) => {
      for (const [k, text] of Object.entries(v)) localStorage.setItem(k, text);
    }, values);
    await app.page.reload();
    await app.page.waitForFunction(() => window.__murmeloBridge !== undefined, { timeout: 15_000 });
    const crashes = watchCrashes(app);
    await leaveWizard(app);
    await app.page.waitForSelector('.app [data-sponsor]');
    await startSession(app);
    await stopSession(app);
    expect(crashes).toEqual([]);
    expect(await noCrashScreen(app)).toBe(true);
    // The finished session is kept: the list is rebuilt around it, never thrown away with it.
    const history = (await storedHistory(app)) as Record<string, unknown>[];
    expect(Array.isArray(history)).toBe(true);
    expect(history.at(-1)).toMatchObject({ durationSeconds: expect.any(Number), threshold: 70 });
  });

  it('refuses the page the microphone: only the host captures', async () => {
    const home = freshHome();
    // The web engine's own fake device is there to be asked for, so only the permission can refuse it.
    const app = await launch(home, {
      ...micFrom(fx.audio.speech20),
      QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu --disable-gpu-compositing --use-fake-device-for-media-stream',
    });
    const asked = await app.page.evaluate(() =>
      navigator.mediaDevices.getUserMedia({ audio: true }).then(
        (stream) => {
          for (const t of stream.getTracks()) t.stop();
          return 'granted';
        },
        (e: DOMException) => e.name,
      ),
    );
    expect(asked).toBe('NotAllowedError');
    // The host's own capture meters all the same.
    await leaveWizard(app);
    await startSession(app, 2);
    await stopSession(app);
  });
});

/** What a frame's own script can reach of the host: Qt's web-channel transport, and the document's client. */
function hostReach(frame: Frame): Promise<{ transport: boolean; top: string }> {
  return frame.evaluate(() => {
    const own = (window as unknown as { qt?: { webChannelTransport?: unknown } }).qt?.webChannelTransport !== undefined;
    let top: string;
    try {
      const t = window.top as unknown as { qt?: unknown; __murmeloBridge?: unknown };
      top = t.qt !== undefined || t.__murmeloBridge !== undefined ? 'reached' : 'absent';
    } catch {
      top = 'refused';
    }
    return { transport: own, top };
  });
}

describe('the bridge and foreign documents', () => {
  let server: Server;
  let foreign: string;

  beforeAll(async () => {
    server = createServer((_, res) =>
      res
        .writeHead(200, { 'content-type': 'text/html' })
        .end('<!doctype html><title>foreign</title><p>foreign page</p>'),
    );
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    const address = server.address();
    foreign = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}/`;
  });

  afterAll(async () => {
    await new Promise<void>((resolve) => server.close(() => resolve()));
  });

  it('gives no frame but the app document a way to the host, and keeps the document in the window', async () => {
    const home = freshHome();
    const app = await launch(home);
    await app.page.evaluate((url: string) => {
      const add = (set: (f: HTMLIFrameElement) => void) => {
        const frame = document.createElement('iframe');
        set(frame);
        document.body.appendChild(frame);
      };
      add((f) => (f.src = url));
      add((f) => (f.src = 'data:text/html,<p>data</p>'));
      add((f) => {
        f.setAttribute('sandbox', 'allow-scripts');
        f.srcdoc = '<p>sandboxed</p>';
      });
    }, foreign);
    await waitFor('three loaded frames', async () => {
      const urls = app.page.frames().map((f) => f.url());
      return urls.length === 4 && urls.every((u) => u !== '' && u !== 'about:blank') ? true : undefined;
    });
    expect(await hostReach(app.page.mainFrame())).toEqual({ transport: true, top: 'reached' });
    // Each frame has no transport of its own, and the document's is behind the origin wall.
    for (const frame of app.page.frames().filter((f) => f !== app.page.mainFrame()))
      expect({ ...(await hostReach(frame)), url: frame.url() }).toEqual({
        url: frame.url(),
        transport: false,
        top: 'refused',
      });

    // Nor can a frame put a document of its own in the window's place.
    await app.page.evaluate(() => ((window as unknown as { mark: number }).mark = 1));
    const outsider = app.page.frames().find((f) => f.url() === foreign)!;
    await outsider.evaluate((url: string) => {
      try {
        window.top!.location.href = url;
      } catch {
        /* refused by the browser already */
      }
    }, foreign);
    await sleep(700);
    expect(app.page.url()).toMatch(/^murmelo:\/\/app\//);
    expect(await app.page.evaluate(() => (window as unknown as { mark?: number }).mark)).toBe(1);
    expect((await app.invoke('get_config')).ok).toBe(true);
  });
});

describe('a flood of calls', () => {
  it('answers 10 000 rapid calls in order and keeps its memory', async () => {
    const home = freshHome();
    const app = await launch(home);
    const rss = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${app.process.pid}/status`, 'utf8'))![1]);
    const flood = () =>
      app.page.evaluate(async () => {
        const order: number[] = [];
        const calls: Promise<void>[] = [];
        for (let i = 0; i < 10_000; i++) {
          // Each refusal quotes the value it was given, so the answer names its call.
          calls.push(
            window.__murmeloBridge!.invoke('set_always_on_top', { value: i }).then(
              () => void order.push(-1),
              (e: unknown) => void order.push(Number(/integer `(\d+)`/.exec(String(e))?.[1] ?? -2)),
            ),
          );
        }
        await Promise.all(calls);
        return order;
      });
    const first = await flood();
    expect(first).toEqual(Array.from({ length: 10_000 }, (_, i) => i));
    const afterFirst = rss();
    await flood();
    await flood();
    const afterThird = rss();
    // Two more floods may not keep what they used: a leak of even a few hundred bytes a call would show.
    expect(afterThird - afterFirst).toBeLessThan(16 * 1024);
    expect((await app.invoke('get_config')).ok).toBe(true);
  });
});
