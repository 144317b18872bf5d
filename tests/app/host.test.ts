// The real built application under Xvfb + openbox: commands, the config file, mini-mode geometry,
// rejections, web storage across restarts and the single-instance rule.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import WebSocket from 'ws';
import { App, Display, Home, launchOnce, sleep, waitFor, type WindowGeometry } from './harness';

const DEFAULTS_FILE =
  '{\n  "threshold": 70.0,\n  "selected_mic": "default",\n  "mini_mode_default": false,\n  "sound_alerts": false,\n' +
  '  "mini_position": "top-right",\n  "window_x": null,\n  "window_y": null\n}';

let display: Display;
const homes: Home[] = [];
const apps: App[] = [];

async function launch(home: Home, env: Record<string, string | null> = {}): Promise<App> {
  const app = await App.start(display, home, env);
  apps.push(app);
  return app;
}

function freshHome(): Home {
  const h = new Home();
  homes.push(h);
  return h;
}

beforeAll(async () => {
  display = await Display.start();
});

afterEach(async () => {
  for (const a of apps.splice(0)) await a.kill();
});

afterAll(async () => {
  await display?.stop();
  homes.forEach((h) => h.remove());
});

/**
 * Runs a script in the app's document as a user's click would, over a plain DevTools connection to the page.
 * Puppeteer holds every new target until it has set it up, and the window a page asks for never becomes a
 * page here, so its connection (and its evaluate) would wait for ever: it is closed first.
 */
async function evaluateAsUser(app: App, expression: string): Promise<void> {
  app.browser.disconnect();
  const targets = (await (await fetch(`http://127.0.0.1:${app.debugPort}/json/list`)).json()) as {
    url: string;
    webSocketDebuggerUrl: string;
  }[];
  const ws = new WebSocket(targets.find((t) => t.url.startsWith('murmelo://app/'))!.webSocketDebuggerUrl);
  await new Promise((r) => ws.once('open', r));
  const answered = new Promise((r) =>
    ws.on('message', (d) => (JSON.parse(String(d)) as { id?: number }).id === 1 && r(undefined)),
  );
  ws.send(JSON.stringify({ id: 1, method: 'Runtime.evaluate', params: { expression, userGesture: true } }));
  await answered;
  ws.close();
}

describe('commands and the config file', () => {
  it('answers the defaults without a file, then saves the exact layout and keeps the window position', async () => {
    const home = freshHome();
    const app = await launch(home);
    const first = await app.invoke('get_config');
    expect(first.ok).toBe(true);
    // Key order is part of the answer.
    expect(JSON.stringify(first.value)).toBe(
      '{"threshold":70,"selected_mic":"default","mini_mode_default":false,"sound_alerts":false,' +
        '"mini_position":"top-right","window_x":null,"window_y":null}',
    );
    expect(existsSync(dirname(home.configFile))).toBe(true);
    expect(existsSync(home.configFile)).toBe(false);

    expect(
      await app.invoke('save_config', { config: { threshold: 70, selected_mic: 'default', mini_mode_default: false } }),
    ).toEqual({
      ok: true,
      value: null,
    });
    expect(readFileSync(home.configFile, 'utf8')).toBe(DEFAULTS_FILE);

    // A position recorded by the host survives a save from the UI, which never sends it.
    writeFileSync(
      home.configFile,
      DEFAULTS_FILE.replace('"window_x": null', '"window_x": 300.0').replace('"window_y": null', '"window_y": 200'),
    );
    const ui = {
      threshold: 65,
      selected_mic: 'usb-mic',
      mini_mode_default: true,
      sound_alerts: true,
      mini_position: 'top-left',
    };
    expect((await app.invoke('save_config', { config: ui })).ok).toBe(true);
    expect(readFileSync(home.configFile, 'utf8')).toBe(
      '{\n  "threshold": 65.0,\n  "selected_mic": "usb-mic",\n  "mini_mode_default": true,\n  "sound_alerts": true,\n' +
        '  "mini_position": "top-left",\n  "window_x": 300.0,\n  "window_y": 200.0\n}',
    );
    expect((await app.invoke('get_config')).value).toMatchObject({ threshold: 65, window_x: 300, window_y: 200 });

    const before = readFileSync(home.configFile, 'utf8');
    expect(await app.invoke('save_config', { config: { threshold: 55, mini_mode_default: false } })).toEqual({
      ok: false,
      value: 'invalid args `config` for command `save_config`: missing field `selected_mic`',
    });
    expect(readFileSync(home.configFile, 'utf8')).toBe(before);

    // A broken file reads as the defaults.
    writeFileSync(home.configFile, '{"threshold":"70"');
    expect((await app.invoke('get_config')).value).toMatchObject({ threshold: 70, selected_mic: 'default' });
  });

  it('rejects unknown commands, operations without a grant, bad arguments and links outside the scope', async () => {
    const home = freshHome();
    const app = await launch(home);
    const cases: [string, Record<string, unknown> | undefined, string][] = [
      ['get-config', undefined, 'Command get-config not found'],
      ['plugin:window|start_dragging', undefined, 'Command plugin:window|start_dragging not allowed by ACL'],
      ['plugin:fs|read_file', { path: '/etc/passwd' }, 'Command plugin:fs|read_file not allowed by ACL'],
      [
        'set_mini_mode',
        { position: 'top-left' },
        'invalid args `active` for command `set_mini_mode`: command set_mini_mode missing required key active',
      ],
      [
        'set_always_on_top',
        { value: 'yes' },
        'invalid args `value` for command `set_always_on_top`: invalid type: string "yes", expected a boolean',
      ],
      ['plugin:shell|open', { path: 'file:///etc/passwd' }, 'Address not allowed to be opened: file:///etc/passwd'],
    ];
    for (const [name, args, error] of cases)
      expect(await app.invoke(name, args), name).toEqual({ ok: false, value: error });

    expect(await app.invoke('plugin:shell|open', { path: 'https://example.org/a?b=1' })).toEqual({
      ok: true,
      value: null,
    });
    await waitFor('the default handler', async () => (home.opened().length ? true : undefined));
    expect(home.opened()).toEqual(['https://example.org/a?b=1']);

    // A target="_blank" link goes to the default handler, and the page stays on the app's document.
    await app.page.evaluate(() => {
      const a = document.createElement('a');
      a.href = 'https://example.org/sponsor';
      a.target = '_blank';
      a.innerHTML = '<span id="inner">go</span>';
      document.body.appendChild(a);
      document.getElementById('inner')!.click();
    });
    await waitFor('the link', async () => (home.opened().length === 2 ? true : undefined));
    expect(home.opened()[1]).toBe('https://example.org/sponsor');
    expect(app.page.url()).toMatch(/^murmelo:\/\/app\//);

    // window.open meets the same scope: web addresses the link opener refuses are not opened either.
    for (const refused of ['https://[::1]:9/x', 'http://-x.example/'])
      expect(await app.invoke('plugin:shell|open', { path: refused }), refused).toMatchObject({ ok: false });
    await evaluateAsUser(
      app,
      "['https://[::1]:9/x', 'http://-x.example/', 'https://example.org/opened'].forEach((u) => window.open(u))",
    );
    await waitFor('the window.open address', async () =>
      home.opened().includes('https://example.org/opened') ? true : undefined,
    );
    // Each address gets a handler process of its own; give a wrongly opened one the time to show.
    await sleep(1000);
    expect(home.opened().slice(2)).toEqual(['https://example.org/opened']);
    const pages = (await (await fetch(`http://127.0.0.1:${app.debugPort}/json/list`)).json()) as {
      type: string;
      url: string;
    }[];
    expect(pages.filter((t) => t.type === 'page').map((t) => t.url)).toEqual([
      expect.stringMatching(/^murmelo:\/\/app\//),
    ]);
  });
});

describe('long links', () => {
  it('refuses a 60 000-character link from the bridge and from window.open, and keeps running', async () => {
    const home = freshHome();
    const app = await launch(home);
    const tel = 'tel:' + '1'.repeat(60_000);
    expect(await app.invoke('plugin:shell|open', { path: tel })).toEqual({
      ok: false,
      value: `Address not allowed to be opened: ${tel}`,
    });
    expect((await app.invoke('get_config')).ok).toBe(true);
    // window.open meets the same check; the address after it shows the host got past the long one.
    await evaluateAsUser(
      app,
      `window.open('https://example.org/' + 'a'.repeat(60000)); window.open('https://example.org/after')`,
    );
    await waitFor('the address after the long one', async () =>
      home.opened().includes('https://example.org/after') ? true : undefined,
    );
    expect(home.opened()).toEqual(['https://example.org/after']);
    expect(app.process.exitCode).toBeNull();
  });
});

describe('the terminal', () => {
  it("shows only the page's warnings by default and what the user's own logging rules ask for", async () => {
    // Lines that come from the tests' own set-up (DevTools on, no sandbox as root), never from a user's start.
    const setUp =
      /^(DevTools listening on |Remote debugging server started|Added \{--remote-allow-origins|Sandboxing disabled)/;
    const quiet = await launch(freshHome(), { QT_LOGGING_RULES: null });
    await quiet.page.evaluate(() => {
      console.error('page failure for the terminal');
      console.warn('page warning for the terminal');
      console.log('page note for the terminal');
    });
    await waitFor('the warnings', async () =>
      quiet.output.includes('page warning for the terminal') ? true : undefined,
    );
    // Nothing of Qt's or the web engine's own (Qt 6.4 prints its set-up unless told not to; 6.8 does not).
    const shown = quiet.output.split('\n').filter((l) => l.trim() !== '' && !setUp.test(l));
    expect(shown).toEqual(['js: page failure for the terminal', 'js: page warning for the terminal']);
    await quiet.kill();

    // Rules of the user's own are left as they are: here the page's notes, which are off by default.
    const asked = await launch(freshHome(), { QT_LOGGING_RULES: 'js.info=true' });
    await asked.page.evaluate(() => console.log('page note for the terminal'));
    await waitFor('the note', async () => (asked.output.includes('js: page note for the terminal') ? true : undefined));
  });
});

describe('the main window', () => {
  it('opens at (20, 20) with 420 × 620, a title bar and above other windows', async () => {
    const app = await launch(freshHome());
    const w = await app.windowWhere('the placed window', (g) => g.x === 20 && g.y === 20 && g.decorated);
    expect([w.width, w.height, w.above]).toEqual([420, 620, true]);
  });

  it('becomes a 280 × 44 bar in a corner and comes back decorated and centred', async () => {
    const app = await launch(freshHome());
    // Let the window manager finish the first placement before reshaping the window.
    await app.windowWhere('the placed window', (g) => g.x === 20 && g.y === 20 && g.decorated);
    expect(await app.invoke('set_mini_mode', { active: true })).toEqual({ ok: true, value: null });
    const bar = await app.windowWhere(
      'the bar',
      (g) => g.x === 1920 - 296 && g.y === 16 && g.width === 280 && g.height === 44 && !g.decorated && g.above,
    );
    expect(bar.frame).toEqual([0, 0, 0, 0]);

    expect((await app.invoke('set_mini_mode', { active: true, position: 'top-left', height: 84 })).ok).toBe(true);
    await app.windowWhere('the taller bar on the left', (g) => g.x === 16 && g.y === 16 && g.height === 84);

    expect(await app.invoke('set_mini_mode', { active: false, position: 'top-left', height: 84 })).toEqual({
      ok: true,
      value: null,
    });
    const normal = await app.windowWhere(
      'the restored window',
      (g) => g.decorated && g.above && g.width === 420 && g.height === 620 && g.x === 750 && g.y === 230,
    );
    expect(normal.frame[2]).toBeGreaterThan(0);
  });

  it('ends as the bar when an enter arrives while the restore is still running', async () => {
    const app = await launch(freshHome());
    // Let the window manager finish the first placement before reshaping the window.
    await app.windowWhere('the placed window', (g) => g.x === 20 && g.y === 20 && g.decorated);
    expect((await app.invoke('set_mini_mode', { active: true })).ok).toBe(true);
    // Leave and enter again at once: the enter lands between the restore's steps.
    const both = await app.page.evaluate(async () => {
      const b = window.__murmeloBridge!;
      const leave = await b.invoke('set_mini_mode', { active: false });
      await new Promise((r) => setTimeout(r, 60));
      const enter = await b.invoke('set_mini_mode', { active: true });
      return [leave, enter];
    });
    expect(both).toEqual([null, null]);
    // Well past the restore's 200 ms the window is still the bar.
    await new Promise((r) => setTimeout(r, 600));
    const g = await app.windowWhere('the bar', (w) => w.width === 280 && w.height === 44 && !w.decorated);
    expect([g.x, g.y]).toEqual([1624, 16]);
  });
});

describe('the remembered window position', () => {
  const stored = (home: Home) => {
    const c = JSON.parse(readFileSync(home.configFile, 'utf8')) as Record<string, unknown>;
    return [c['window_x'], c['window_y']];
  };
  const storeAt = (home: Home, x: number, y: number) => {
    mkdirSync(dirname(home.configFile), { recursive: true });
    writeFileSync(
      home.configFile,
      DEFAULTS_FILE.replace('"window_x": null', `"window_x": ${x}.0`).replace('"window_y": null', `"window_y": ${y}.0`),
    );
  };
  const outer = (g: WindowGeometry) => ({
    width: g.width + g.frame[0] + g.frame[1],
    height: g.height + g.frame[2] + g.frame[3],
  });
  const wholly = (g: WindowGeometry) =>
    g.x >= 0 && g.y >= 0 && g.x + outer(g).width <= 1920 && g.y + outer(g).height <= 1080;

  it('opens a window stored off every screen centred, one that sticks out pulled in, and keeps the stored place until moved', async () => {
    const home = freshHome();
    storeAt(home, 5000, 5000);
    let app = await launch(home);
    const centred = (g: WindowGeometry) =>
      Math.abs(g.x - (1920 - outer(g).width) / 2) <= 1 && Math.abs(g.y - (1080 - outer(g).height) / 2) <= 1;
    await app.windowWhere('the window centred', (g) => g.decorated && g.frame[2] > 0 && wholly(g) && centred(g));
    // Placing it is not moving it: the stored place stays for when that screen is back.
    await sleep(1000);
    expect(stored(home)).toEqual([5000, 5000]);
    await app.kill();
    apps.splice(apps.indexOf(app), 1);

    // The bar's corner place, stored at a quit in mini mode, used for the normal window.
    storeAt(home, 1624, 16);
    app = await launch(home);
    const pulled = await app.windowWhere(
      'the window pulled in at the right edge',
      (g) => g.decorated && g.frame[2] > 0 && g.x === 1920 - outer(g).width && g.y === 16,
    );
    await sleep(1000);
    expect(stored(home)).toEqual([1624, 16]);

    // A move by the user is stored as ever.
    await display.x('xdotool', 'windowmove', '--sync', pulled.id, '300', '200');
    const moved = await app.windowWhere('the moved window', (g) => g.x !== pulled.x);
    await waitFor('the move stored', async () =>
      JSON.stringify(stored(home)) === JSON.stringify([moved.x, moved.y]) ? true : undefined,
    );
  });
});

describe('one instance per user', () => {
  it('keeps web storage and the stored window position across a restart', async () => {
    const home = freshHome();
    let app = await launch(home);
    await app.page.evaluate(() => localStorage.setItem('murmelo_session_history', '[{"score":80}]'));
    expect(await app.quit()).toBe(0);
    apps.splice(apps.indexOf(app), 1);
    writeFileSync(
      home.configFile,
      DEFAULTS_FILE.replace('"window_x": null', '"window_x": 300.0').replace('"window_y": null', '"window_y": 200.0'),
    );

    app = await launch(home);
    expect(await app.page.evaluate(() => localStorage.getItem('murmelo_session_history'))).toBe('[{"score":80}]');
    await app.windowWhere('the restored position', (g) => g.x === 300 && g.y === 200);
  });

  it('a second launch shows the running window and exits 0', async () => {
    const home = freshHome();
    const app = await launch(home);
    // A window minimised before the window manager has placed it can come straight back.
    const w = await app.windowWhere('the placed window', (g) => g.x === 20 && g.y === 20 && g.decorated);
    await display.x('xdotool', 'windowminimize', '--sync', w.id);
    await waitFor('the window minimised', async () => ((await app.geometry(w.id)).viewable ? undefined : true));

    expect(await launchOnce(display, home)).toBe(0);
    await waitFor('the window shown again', async () => ((await app.window()).viewable ? true : undefined));
    expect(app.process.exitCode).toBe(null);
    expect((await app.invoke('get_config')).ok).toBe(true);
  });

  it('keeps its channel out of the shared temporary folder when the session names no runtime folder', async () => {
    const home = freshHome();
    const tmp = join(home.root, 'tmp');
    mkdirSync(tmp, { mode: 0o777 });
    const env = { XDG_RUNTIME_DIR: '', TMPDIR: tmp };
    const app = await launch(home, env);
    const sockets = (dir: string): string[] =>
      readdirSync(dir, { recursive: true, encoding: 'utf8' })
        .map((f) => join(dir, f))
        .filter((f) => statSync(f, { throwIfNoEntry: false })?.isSocket());
    const channel = await waitFor('the instance channel', async () =>
      sockets(home.root).find((f) => /instance-/.test(f)),
    );
    expect(sockets(tmp)).toEqual([]);
    expect(channel.startsWith(join(home.root, 'data', 'murmelo') + '/')).toBe(true);
    expect(statSync(dirname(channel)).mode & 0o777).toBe(0o700);

    // The channel still works: a second launch hands over and ends.
    expect(await launchOnce(display, home, env)).toBe(0);
    expect(app.process.exitCode).toBe(null);
  });
});
