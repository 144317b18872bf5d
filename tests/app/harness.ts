// Runs the real built application under its own Xvfb and window manager, with a fresh home, and drives
// its document over the DevTools protocol. Every process started here is killed when the test ends,
// and also when the test process itself exits.
import { spawn, execFile, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { promisify } from 'node:util';
import puppeteer, { type Browser, type Page } from 'puppeteer-core';
import { afterAll, afterEach, beforeAll } from 'vitest';
import { makeAudioFixtures, type AudioFixtures } from '../../ui/browser-tests/fixtures';

const run = promisify(execFile);
/** The build folder: the test runner hands over the Makefile's BUILD_DIR; run by hand it is build/. */
export const BUILD_DIR = resolve(__dirname, '../..', process.env.BUILD_DIR || 'build');
export const APP = join(BUILD_DIR, 'murmelo');

const live = new Set<ChildProcess>();
export function killGroup(child: ChildProcess, signal: NodeJS.Signals = 'SIGKILL'): void {
  if (child.pid === undefined || child.exitCode !== null || child.signalCode !== null) return;
  try {
    process.kill(-child.pid, signal); // each child leads its own process group (helpers included)
  } catch {
    /* already gone */
  }
}
process.on('exit', () => live.forEach((c) => killGroup(c)));

export function track(child: ChildProcess): ChildProcess {
  live.add(child);
  child.on('exit', () => live.delete(child));
  return child;
}

/**
 * Feeds the app's microphone from a WAV file, looped at the pace of its samples: the host's own sample
 * source for tests, in place of the sound server (tests of the sound servers themselves use soundServer.ts).
 */
export function micFrom(file: string): Record<string, string> {
  return {
    QTWEBENGINE_CHROMIUM_FLAGS: ['--disable-gpu', '--disable-gpu-compositing'].join(' '),
    MURMELO_TEST_CAPTURE_FILE: file,
  };
}

export function sleep(ms: number): Promise<void> {
  return new Promise((r) => setTimeout(r, ms));
}

/** Polls until check answers a value other than undefined, or fails with the last value seen. */
export async function waitFor<T>(what: string, check: () => Promise<T | undefined>, timeoutMs = 15_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let last: unknown;
  for (;;) {
    try {
      const v = await check();
      if (v !== undefined) return v;
    } catch (e) {
      last = e;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}${last ? `: ${String(last)}` : ''}`);
    await sleep(50);
  }
}

export function exited(child: ChildProcess): Promise<number | null> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(child.exitCode);
  return new Promise((r) => child.once('exit', (code) => r(code)));
}

export async function freePort(): Promise<number> {
  return new Promise((res, rej) => {
    const srv = createServer();
    srv.once('error', rej);
    srv.listen(0, '127.0.0.1', () => {
      const port = (srv.address() as { port: number }).port;
      srv.close(() => res(port));
    });
  });
}

export interface MonitorSize {
  width: number;
  height: number;
}

/** The display number an X server started with -displayfd 3 writes once it listens. */
function displayNumber(server: ChildProcess, name: string): Promise<string> {
  return new Promise<string>((res, rej) => {
    let text = '';
    server.stdio[3]!.on('data', (d: Buffer) => {
      text += d.toString();
      if (text.includes('\n')) res(text.trim());
    });
    server.once('exit', (code) => rej(new Error(`${name} exited with ${code}`)));
  });
}

/** Xorg with the dummy driver: no hardware, no input devices, a frame buffer large enough for the monitors. */
function dummyConfig(width: number, height: number): string {
  return `Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam ${Math.ceil((width * height * 4) / 1024) + 16384}
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual ${width} ${height}
  EndSubSection
EndSection
`;
}

/** An X display of its own (Xvfb on a free display number) with openbox and, on request, a tray host. */
export class Display {
  /** The screen's frame buffer as an XWD file, when asked for (see framebuffer.ts). */
  framebuffer?: string;

  private constructor(
    readonly name: string,
    private readonly procs: ChildProcess[],
  ) {}

  static async start(
    opts: { tray?: boolean; width?: number; height?: number; framebuffer?: boolean; monitors?: MonitorSize[] } = {},
  ): Promise<Display> {
    if (opts.monitors) return Display.startMonitors(opts.monitors);
    const size = `${opts.width ?? 1920}x${opts.height ?? 1080}x24`;
    const fbdir = opts.framebuffer ? mkdtempSync(join(tmpdir(), 'murmelo-fb-')) : undefined;
    const xvfb = track(
      spawn(
        'Xvfb',
        ['-displayfd', '3', '-screen', '0', size, '-nolisten', 'tcp', ...(fbdir ? ['-fbdir', fbdir] : [])],
        {
          stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
          detached: true,
        },
      ),
    );
    const number = await displayNumber(xvfb, 'Xvfb');
    const display = new Display(`:${number}`, [xvfb]);
    if (fbdir) {
      display.framebuffer = join(fbdir, 'Xvfb_screen0');
      display.tmp = fbdir;
    }
    return Display.manage(display, opts.tray);
  }

  /** Starts openbox on the display, and trayer when asked for. */
  private static async manage(display: Display, tray = false): Promise<Display> {
    const env = { ...process.env, DISPLAY: display.name };
    const startWm = () => {
      const wm = track(spawn('openbox', [], { env, stdio: 'ignore', detached: true }));
      display.procs.push(wm);
      return wm;
    };
    let wm = startWm();
    // On a loaded machine openbox can give up on a display that is still settling; start it again then.
    await waitFor(
      'the window manager',
      async () => {
        if (wm.exitCode !== null || wm.signalCode !== null) wm = startWm();
        const { stdout } = await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env });
        return stdout.includes('window id') ? true : undefined;
      },
      30_000,
    );
    if (tray)
      display.procs.push(track(spawn('trayer', ['--expand', 'false'], { env, stdio: 'ignore', detached: true })));
    return display;
  }

  /**
   * An X display with monitors side by side, the first the primary, as RandR presents them to Qt. Xvfb shows
   * one monitor whatever its screens or xrandr say; Xorg's dummy driver has outputs that RandR can lay out.
   */
  private static async startMonitors(monitors: MonitorSize[]): Promise<Display> {
    const dir = mkdtempSync(join(tmpdir(), 'murmelo-xorg-'));
    const width = monitors.reduce((sum, m) => sum + m.width, 0);
    const height = Math.max(...monitors.map((m) => m.height));
    writeFileSync(join(dir, 'xorg.conf'), dummyConfig(width, height));
    const xorg = track(
      spawn(
        'Xorg',
        [
          '-displayfd',
          '3',
          '-config',
          join(dir, 'xorg.conf'),
          '-logfile',
          join(dir, 'xorg.log'),
          '-noreset',
          '-nolisten',
          'tcp',
          '-novtswitch',
          '-sharevts',
        ],
        { stdio: ['ignore', 'ignore', 'pipe', 'pipe'], detached: true },
      ),
    );
    const number = await displayNumber(xorg, 'Xorg');
    const display = new Display(`:${number}`, [xorg]);
    display.tmp = dir;
    try {
      await display.setMonitors(monitors);
      return await Display.manage(display);
    } catch (e) {
      await display.stop();
      throw e;
    }
  }

  /** Lays the dummy driver's outputs out side by side at these sizes; outputs beyond them are switched off. */
  async setMonitors(monitors: MonitorSize[]): Promise<void> {
    const outputs = [...(await this.x('xrandr')).matchAll(/^(DUMMY\d+) /gm)].map((m) => m[1]!);
    const args: string[] = [];
    let x = 0;
    for (const [i, m] of monitors.entries()) {
      const mode = `${m.width}x${m.height}`;
      const modes = await this.x('xrandr');
      if (!new RegExp(`^\\s+${mode}_m `, 'm').test(modes)) {
        // The dummy driver drives no display: any timings at about 60 Hz within the monitor's ranges do.
        const [hTotal, vTotal] = [m.width + 160, m.height + 30];
        const clock = ((hTotal * vTotal * 60) / 1e6).toFixed(2);
        const h = [m.width, m.width + 48, m.width + 80, hTotal].map(String);
        const v = [m.height, m.height + 3, m.height + 8, vTotal].map(String);
        await this.x('xrandr', '--newmode', `${mode}_m`, clock, ...h, ...v, '+hsync', '-vsync');
      }
      await this.x('xrandr', '--addmode', outputs[i]!, `${mode}_m`).catch(() => '');
      args.push('--output', outputs[i]!, '--mode', `${mode}_m`, '--pos', `${x}x0`, ...(i === 0 ? ['--primary'] : []));
      x += m.width;
    }
    for (const o of outputs.slice(monitors.length)) args.push('--output', o, '--off');
    const height = Math.max(...monitors.map((m) => m.height));
    await this.x('xrandr', '--fb', `${x}x${height}`, ...args);
    const listed = await this.x('xrandr', '--listmonitors');
    if (!listed.startsWith(`Monitors: ${monitors.length}`))
      throw new Error(`the monitors were not laid out: ${listed}`);
  }

  /** An X display that processes started elsewhere serve (Xwayland under a compositor); stop() ends them. */
  static served(name: string, procs: ChildProcess[]): Display {
    return new Display(name, procs);
  }

  /** Runs an X client (xwininfo, xprop, xdotool) on this display. */
  async x(cmd: string, ...args: string[]): Promise<string> {
    const { stdout } = await run(cmd, args, { env: { ...process.env, DISPLAY: this.name } });
    return stdout;
  }

  /** A folder of the server's own (frame buffer, configuration), removed at stop. */
  private tmp?: string;

  async stop(): Promise<void> {
    for (const p of this.procs.reverse()) {
      killGroup(p);
      await exited(p);
    }
    if (this.tmp) rmSync(this.tmp, { recursive: true, force: true });
  }
}

/** A fresh HOME with XDG folders; the same Home can serve several launches (restarts). */
export class Home {
  readonly root = mkdtempSync(join(tmpdir(), 'murmelo-app-'));
  readonly configHome = join(this.root, 'config');
  readonly configFile = join(this.configHome, 'murmelo', 'config.json');
  /** Addresses the app handed to the system's default handler, one per line. */
  readonly openedLinks = join(this.root, 'opened.txt');
  private readonly browser = join(this.root, 'browser.sh');

  constructor() {
    for (const d of ['home', 'config', 'data', 'runtime', 'empty']) mkdirSync(join(this.root, d), { mode: 0o700 });
    // xdg-open falls back to $BROWSER when no desktop file claims the address: record instead of browsing.
    writeFileSync(this.browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${this.openedLinks}'\n`, { mode: 0o755 });
  }

  opened(): string[] {
    return existsSync(this.openedLinks) ? readFileSync(this.openedLinks, 'utf8').split('\n').filter(Boolean) : [];
  }

  /** Stores `config` as the app's configuration file, as an earlier run would have left it. */
  writeConfig(config: object): void {
    mkdirSync(dirname(this.configFile), { recursive: true });
    writeFileSync(this.configFile, JSON.stringify(config, null, 2));
  }

  /** The app's environment; an `extra` value of null leaves that variable unset. */
  env(display: Display, extra: Record<string, string | null> = {}): Record<string, string> {
    const env: Record<string, string | null> = {
      ...(process.env as Record<string, string>),
      DISPLAY: display.name,
      HOME: join(this.root, 'home'),
      XDG_CONFIG_HOME: this.configHome,
      XDG_DATA_HOME: join(this.root, 'data'),
      XDG_RUNTIME_DIR: join(this.root, 'runtime'),
      XDG_DATA_DIRS: join(this.root, 'empty'),
      BROWSER: this.browser,
      QTWEBENGINE_DISABLE_SANDBOX: '1',
      QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu --disable-gpu-compositing',
      QT_LOGGING_RULES: 'qt.webenginecontext.info=false',
      // Not the desktop the tests run in: its session bus (with its portal) and its Wayland session would
      // decide how the app takes its shortcuts. Tests that want a desktop give their own.
      DBUS_SESSION_BUS_ADDRESS: null,
      XDG_SESSION_TYPE: null,
      WAYLAND_DISPLAY: null,
      ...extra,
    };
    for (const [name, value] of Object.entries(env)) if (value === null) delete env[name];
    return env as Record<string, string>;
  }

  remove(): void {
    rmSync(this.root, { recursive: true, force: true });
  }
}

export interface InvokeResult {
  ok: boolean;
  value: unknown;
}

export interface WindowGeometry {
  id: string;
  /** Outer top-left corner (frame included). */
  x: number;
  y: number;
  /** Inner size. */
  width: number;
  height: number;
  /** Frame extents left, right, top, bottom as the window manager reports them. */
  frame: number[];
  decorated: boolean;
  viewable: boolean;
  above: boolean;
}

/** One running instance of the app with a DevTools connection to its document. */
export class App {
  output = '';
  private constructor(
    readonly process: ChildProcess,
    readonly display: Display,
    readonly browser: Browser,
    readonly page: Page,
    /** The DevTools port; a restarted app inherits it with the environment. */
    readonly debugPort: number,
  ) {}

  /**
   * Starts the app (or another build of it) with the command line `args` and waits until its document has the
   * bridge client loaded.
   */
  static async start(
    display: Display,
    home: Home,
    extraEnv: Record<string, string | null> = {},
    exe = APP,
    args: string[] = [],
  ): Promise<App> {
    const port = await freePort();
    const child = track(
      spawn(exe, args, {
        env: home.env(display, { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`, ...extraEnv }),
        stdio: ['ignore', 'pipe', 'pipe'],
        detached: true,
      }),
    );
    let output = '';
    child.stdout!.on('data', (d: Buffer) => (output += d.toString()));
    child.stderr!.on('data', (d: Buffer) => (output += d.toString()));
    try {
      const browserURL = `http://127.0.0.1:${port}`;
      await waitFor('the DevTools endpoint', async () => {
        if (child.exitCode !== null) throw new Error(`the app exited with ${child.exitCode}: ${output}`);
        return (await fetch(`${browserURL}/json/version`)).ok ? true : undefined;
      });
      const browser = await puppeteer.connect({ browserURL, defaultViewport: null });
      const page = await waitFor('the app document', async () =>
        (await browser.pages()).find((p) => p.url().startsWith('murmelo://app/')),
      );
      // Polled by a timer: a document started hidden in the tray gets no animation frames.
      await page.waitForFunction(() => window.__murmeloBridge !== undefined, { timeout: 15_000, polling: 100 });
      const app = new App(child, display, browser, page, port);
      child.stdout!.on('data', (d: Buffer) => (app.output += d.toString()));
      child.stderr!.on('data', (d: Buffer) => (app.output += d.toString()));
      app.output = output;
      return app;
    } catch (e) {
      killGroup(child);
      await exited(child);
      throw e;
    }
  }

  /** Calls the host through the document's bridge client; never throws for a host rejection. */
  invoke(name: string, args?: Record<string, unknown>): Promise<InvokeResult> {
    return this.page.evaluate(
      (n, a) =>
        window.__murmeloBridge!.invoke(n, a ?? {}).then(
          (value) => ({ ok: true, value }),
          (value: unknown) => ({ ok: false, value }),
        ),
      name,
      args ?? null,
    );
  }

  /** The app's visible top-level window "Murmelo" as X and the window manager see it. */
  async window(): Promise<WindowGeometry> {
    const ids = await this.mainWindowIds();
    if (ids.length !== 1) throw new Error(`expected one visible Murmelo window, found ${ids.length}`);
    return this.geometry(ids[0]);
  }

  /** Visible windows named Murmelo that the window manager manages: not the tray icon, not an open menu. */
  private async mainWindowIds(): Promise<string[]> {
    const ids = (await this.display.x('xdotool', 'search', '--onlyvisible', '--name', '^Murmelo$'))
      .split(/\s+/)
      .filter(Boolean);
    const kept: string[] = [];
    for (const id of ids) {
      if ((await this.display.x('xprop', '-id', id, 'WM_STATE')).includes('window state')) kept.push(id);
    }
    return kept;
  }

  /** Waits until the window matches; a time-out names the last geometry seen. */
  async windowWhere(what: string, match: (g: WindowGeometry) => boolean, timeoutMs = 15_000): Promise<WindowGeometry> {
    let last: WindowGeometry | undefined;
    try {
      return await waitFor(
        what,
        async () => {
          last = await this.window();
          return match(last) ? last : undefined;
        },
        timeoutMs,
      );
    } catch (e) {
      throw new Error(`${(e as Error).message}; last seen ${JSON.stringify(last)}`);
    }
  }

  async geometry(id: string): Promise<WindowGeometry> {
    const info = await this.display.x('xwininfo', '-id', id);
    const num = (label: string) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)![1]);
    const props = await this.display.x('xprop', '-id', id, '_NET_FRAME_EXTENTS', '_MOTIF_WM_HINTS', '_NET_WM_STATE');
    const extents = /_NET_FRAME_EXTENTS\(CARDINAL\) = ([\d, ]+)/.exec(props);
    const frame = extents ? extents[1].split(',').map((s) => Number(s.trim())) : [0, 0, 0, 0];
    const motif = /_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (.*)/.exec(props);
    // Motif hints: flags, functions, decorations, ...; decorations 0 with the decorations flag set means none.
    const fields = motif ? motif[1].split(',').map((s) => Number(s.trim())) : [];
    const undecoratedHint = fields.length >= 3 && (fields[0] & 2) !== 0 && fields[2] === 0;
    return {
      id,
      x: num('Absolute upper-left X') - frame[0],
      y: num('Absolute upper-left Y') - frame[2],
      width: num('Width'),
      height: num('Height'),
      frame,
      decorated: !undecoratedHint && frame.some((f) => f > 0),
      viewable: /Map State:\s+IsViewable/.test(info),
      above: props.includes('_NET_WM_STATE_ABOVE'),
    };
  }

  /** Asks the app to end as the system would (SIGTERM) and answers its exit status. */
  async quit(): Promise<number | null> {
    this.browser.disconnect();
    killGroup(this.process, 'SIGTERM');
    const timer = setTimeout(() => killGroup(this.process), 10_000);
    const code = await exited(this.process);
    clearTimeout(timer);
    killGroup(this.process); // helper processes left in the group, if any
    return code;
  }

  async kill(): Promise<void> {
    try {
      this.browser.disconnect();
    } catch {
      /* not connected */
    }
    killGroup(this.process);
    await exited(this.process);
  }
}

/** Launches the executable without DevTools and answers its exit status (a second instance). */
export async function launchOnce(
  display: Display,
  home: Home,
  extraEnv: Record<string, string> = {},
  timeoutMs = 30_000,
): Promise<number | null> {
  const child = track(spawn(APP, [], { env: home.env(display, extraEnv), stdio: 'ignore', detached: true }));
  const timer = setTimeout(() => killGroup(child), timeoutMs);
  const code = await exited(child);
  clearTimeout(timer);
  return code;
}

/**
 * Clicks `button` until `shown` appears: a click while a closing overlay still covers the button is lost.
 */
export async function pressUntilShown(page: Page, button: string, shown: string, timeoutMs = 30_000): Promise<void> {
  await waitFor(
    `${shown} after ${button}`,
    async () => {
      if (await page.$(shown)) return true;
      await page.click(button);
      return (await page.waitForSelector(shown, { timeout: 3000 }).catch(() => null)) ? true : undefined;
    },
    timeoutMs,
  );
}

/** One message of levels the host sent the page: when it came, whether the page was hidden, its reads. */
export interface LevelMessage {
  at: number;
  hidden: boolean;
  reads: [raw: number, smoothed: number][];
}

/**
 * From now on keeps each message of levels the host sends the page, read off the web channel's transport
 * (wrapped in place, so production code needs no hook); `levelMessages` hands them over.
 */
export async function recordLevelMessages(page: Page): Promise<void> {
  await page.evaluate(() => {
    type Transport = { onmessage: (m: MessageEvent) => void };
    const w = window as unknown as { __levelMessages?: LevelMessage[]; qt: { webChannelTransport: Transport } };
    if (w.__levelMessages) return;
    const kept: LevelMessage[] = (w.__levelMessages = []);
    const transport = w.qt.webChannelTransport;
    const deliver = transport.onmessage;
    transport.onmessage = (message) => {
      // A channel's message is the bridge signal's second argument, itself a JSON text.
      const args = (JSON.parse(String(message.data)) as { args?: unknown[] }).args ?? [];
      if (typeof args[1] === 'string' && args[1].startsWith('{"levels"'))
        kept.push({ at: Date.now(), hidden: document.hidden, reads: JSON.parse(args[1]).levels });
      deliver.call(transport, message);
    };
  });
}

export const levelMessages = (page: Page): Promise<LevelMessage[]> =>
  page.evaluate(() => (window as unknown as { __levelMessages: LevelMessage[] }).__levelMessages);

/** Leaves the calibration wizard that greets every start with "Skip Setup" and waits for the main view. */
export async function leaveWizard(app: App, timeoutMs = 20_000): Promise<void> {
  const skip = await app.page.waitForSelector('[data-step="intro"] ::-p-text(Skip Setup)', { timeout: timeoutMs });
  await skip!.click();
  await app.page.waitForSelector('.app');
}

/** What the real-app tests of one file share: a display, the audio fixtures, and the homes and apps they start. */
export interface AppFixtures {
  display: Display;
  audio: AudioFixtures;
  /** Removed after the file's last test. */
  homes: Home[];
  /** Killed after each test. */
  apps: App[];
}

/** Sets up the file's fixtures before its first test (the display from `startDisplay`) and ends them after. */
export function useAppFixtures(name: string, startDisplay: () => Promise<Display>): AppFixtures {
  const fx = { homes: [], apps: [] } as unknown as AppFixtures;
  let audioDir = '';
  beforeAll(async () => {
    audioDir = mkdtempSync(join(tmpdir(), `murmelo-${name}-audio-`));
    fx.audio = makeAudioFixtures(audioDir);
    fx.display = await startDisplay();
  });
  afterEach(async () => {
    for (const a of fx.apps.splice(0)) await a.kill();
  });
  afterAll(async () => {
    await fx.display?.stop();
    fx.homes.forEach((h) => h.remove());
    if (audioDir) rmSync(audioDir, { recursive: true, force: true });
  });
  return fx;
}
