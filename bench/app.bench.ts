// The real app under Xvfb, run alternately against the native meter (the host's capture and level maths with no
// window: the like-for-like floor) and against floor pages in the same web engine (what a page that meters, and
// one that also paints, costs there: the price of a page, which the main view's target is set against); then
// its idle costs and its start-up time. Every case listens to the same virtual microphone of a sound server of
// the bench's own, so all capture the same way.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer, { type Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, it } from 'vitest';
import { makeAudioFixtures, type AudioFixtures } from '../ui/browser-tests/fixtures';
import { DEFAULT_CONFIG } from '../ui/tests/fixtures/config';
import { APP, App, Display, Home, freePort, leaveWizard, pressUntilShown, sleep, waitFor } from '../tests/app/harness';
import { SoundServer } from '../tests/app/soundServer';
import { findStore, type Store } from '../tests/app/pageStore';
import { measure, type Usage } from './procstat';
import { quantiles, record, round } from './record';

const SECONDS = Number(process.env.BENCH_SECONDS ?? 60);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 2);
const IDLE_SECONDS = Number(process.env.BENCH_IDLE_SECONDS ?? 30);
const PAGE_HOST = resolve(__dirname, '../build/murmelo_bench_page');
const NATIVE_METER = resolve(__dirname, '../build/murmelo_native_meter');
const BAR_HOST = resolve(__dirname, '../build/murmelo_bench_bar');
// Another build of the app to measure (an earlier one kept for comparison), else the one just built.
const APP_EXE = process.env.BENCH_APP ?? APP;
// An earlier build measured in the same alternating run, its cases named "before: …".
const BEFORE_EXE = process.env.BENCH_APP_BEFORE;
const PAGES = resolve(__dirname, 'pages');
// Frames as fast as the engine can make them, as on a display faster than 60 Hz: the begin-frame source
// stops waiting for the (synthetic) vertical sync.
const FAST_FRAMES = ['--disable-frame-rate-limit', '--disable-gpu-vsync'];

let display: Display;
let workDir: string;
let audio: AudioFixtures;
let soundHome: Home;
let sound: SoundServer;

/** The two virtual microphones: one speaking without pause, one silent. */
const SPEECH = 'speech';
const QUIET = 'quiet';
/** Silence and loud noise in turns: the zone changes every few seconds. */
const STEPS = 'steps';

beforeAll(async () => {
  workDir = mkdtempSync(join(tmpdir(), 'murmelo-bench-app-'));
  audio = makeAudioFixtures(join(workDir, 'audio'));
  display = await Display.start({ tray: true });
  soundHome = new Home();
  sound = await SoundServer.start(soundHome);
  await sound.addMicrophone(SPEECH, 'Bench speech');
  await sound.addMicrophone(QUIET, 'Bench silence');
  await sound.play(SPEECH, audio.speech20, { loop: true });
  await sound.addMicrophone(STEPS, 'Bench steps');
  await sound.play(STEPS, audio.silenceThenLoud, { loop: true });
});

afterAll(async () => {
  await sound?.stop();
  soundHome?.remove();
  await display?.stop();
  rmSync(workDir, { recursive: true, force: true });
});

/** What a client of the bench's sound server needs, whatever its home: the socket, the cookie, no autospawn. */
function soundEnv(): Record<string, string> {
  const runtime = sound.env.XDG_RUNTIME_DIR;
  const cookie = [
    join(sound.env.XDG_CONFIG_HOME, 'pulse', 'cookie'),
    join(sound.env.HOME, '.config', 'pulse', 'cookie'),
  ]
    .filter((p) => existsSync(p))
    .at(0);
  return {
    ...sound.appEnv,
    PULSE_SERVER: `unix:${join(runtime, 'pulse', 'native')}`,
    ...(cookie ? { PULSE_COOKIE: cookie } : {}),
  };
}

/** The web engine's switches for every run alike: software rendering (no GPU here) unless `rendering` is false. */
function engineEnv({ rendering = true, fast = false } = {}): Record<string, string> {
  return {
    ...soundEnv(),
    QTWEBENGINE_CHROMIUM_FLAGS: [
      ...(rendering ? ['--disable-gpu', '--disable-gpu-compositing'] : []),
      ...(fast ? FAST_FRAMES : []),
    ].join(' '),
  };
}

/** Display-frame callbacks a second the page gets, counted over two seconds (0 when hidden). */
function frameRate(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((done) => {
        let frames = 0;
        let counting = true;
        const t0 = performance.now();
        const count = () => {
          frames++;
          if (counting) requestAnimationFrame(count);
        };
        requestAnimationFrame(count);
        setTimeout(() => {
          counting = false;
          done((frames * 1000) / (performance.now() - t0));
        }, 2000);
      }),
  );
}

interface Run extends Usage {
  /** Display frames a second, or levels a second for the native meter. */
  fps: number;
}

type AppView = 'main' | 'mini' | 'hidden';

/** The app metering microphone `mic` from Start on in `view`; measured once it settled there. */
async function appRun(
  mic: string,
  view: AppView = 'main',
  engine: Parameters<typeof engineEnv>[0] = {},
  exe = APP_EXE,
  css = '',
): Promise<Run> {
  await sound.setDefaultMicrophone(mic);
  const home = new Home();
  const app = await App.start(display, home, engineEnv(engine), exe);
  try {
    await leaveWizard(app);
    await pressUntilShown(app.page, '.btn-start', '.warmup-section');
    await app.page.click('.btn-start');
    await app.page.waitForSelector('.btn-stop');
    if (css) await app.page.addStyleTag({ content: css });
    if (view === 'mini') {
      await app.page.keyboard.press('Escape');
      // The sponsor row shows a second after the bar appears, for 15 s of every 300: measured without it.
      // Builds whose page drew the bar and builds whose host paints it have the same window sizes.
      await app
        .windowWhere('the bar with its row', (g) => g.width === 280 && g.height === 84, 10_000)
        .catch(() => undefined);
      await app.windowWhere('the bar alone', (g) => g.width === 280 && g.height === 44, 30_000);
    } else if (view === 'hidden') {
      const w = await app.window();
      await display.x('xdotool', 'windowactivate', '--sync', w.id);
      await display.x('xdotool', 'key', 'alt+F4');
      // xdotool fails when it finds no window.
      await waitFor('the window to hide', async () => {
        const shown = await display.x('xdotool', 'search', '--onlyvisible', '--name', '^Murmelo$').catch(() => '');
        return shown.trim() === '' ? true : undefined;
      });
    }
    await sleep(2000);
    const fps = await frameRate(app.page);
    await sleep(1000);
    return { ...(await measure(app.process.pid!, SECONDS)), fps };
  } finally {
    await app.quit();
    home.remove();
  }
}

function killer(child: ChildProcess): () => void {
  return () => {
    try {
      process.kill(-child.pid!, 'SIGKILL');
    } catch {
      /* gone */
    }
  };
}

/** A floor page of bench/pages (with its query) in the bench's page host, measured once its frame loop runs. */
async function bareRun(page: string, mic: string, fast = false): Promise<Run> {
  await sound.setDefaultMicrophone(mic);
  const home = new Home();
  const port = await freePort();
  const env = engineEnv({ fast });
  const child = spawn(PAGE_HOST, [join(PAGES, page)], {
    env: home.env(display, { ...env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` }),
    stdio: 'ignore',
    detached: true,
  });
  const kill = killer(child);
  process.once('exit', kill);
  try {
    const browserURL = `http://127.0.0.1:${port}`;
    await waitFor(
      'the page host',
      async () => ((await fetch(`${browserURL}/json/version`)).ok ? true : undefined),
      30_000,
    );
    const browser = await puppeteer.connect({ browserURL, defaultViewport: null });
    const target = await waitFor('the page', async () =>
      (await browser.pages()).find((p) => p.url().startsWith('file:')),
    );
    await target.waitForFunction(() => (window as unknown as { __bare?: { frames: number } }).__bare!.frames > 60, {
      timeout: 30_000,
    });
    const error = await target.evaluate(() => (window as unknown as { __bare: { error: string } }).__bare.error);
    if (error) throw new Error(`the floor page could not meter: ${error}`);
    await sleep(1000);
    const fps = await frameRate(target);
    await sleep(1000);
    const usage = await measure(child.pid!, SECONDS);
    browser.disconnect();
    return { ...usage, fps };
  } finally {
    kill();
    process.off('exit', kill);
    home.remove();
  }
}

/** The host-painted bar alone in a program of its own, moved by made-up levels (bench/bar_host.cpp). */
async function barRun(withView: boolean): Promise<Run> {
  const home = new Home();
  const child = spawn(BAR_HOST, ['--seconds', String(SECONDS), ...(withView ? ['--with-view'] : [])], {
    env: home.env(display, engineEnv()),
    stdio: ['ignore', 'pipe', 'ignore'],
    detached: true,
  });
  const kill = killer(child);
  process.once('exit', kill);
  let output = '';
  child.stdout!.on('data', (d: Buffer) => (output += d.toString()));
  try {
    await sleep(2000);
    const usage = await measure(child.pid!, SECONDS);
    const line = await waitFor(
      'the figures of the bar',
      async () => (output.includes('}') ? output : undefined),
      30_000,
    );
    const figures = JSON.parse(line.trim()) as { paint_median_ms: number; paint_p99_ms: number; paints: number };
    barPaints.push(figures);
    return { ...usage, fps: figures.paints / SECONDS };
  } finally {
    kill();
    process.off('exit', kill);
    home.remove();
  }
}
const barPaints: { paint_median_ms: number; paint_p99_ms: number; paints: number }[] = [];

/** The native meter on the same microphone, measured once it reports levels. */
async function nativeRun(mic: string): Promise<Run> {
  await sound.setDefaultMicrophone(mic);
  const child = spawn(NATIVE_METER, [], {
    env: { ...process.env, ...soundEnv() },
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
  });
  const kill = killer(child);
  process.once('exit', kill);
  let output = '';
  child.stdout!.on('data', (d: Buffer) => (output += d.toString()));
  child.stderr!.on('data', (d: Buffer) => (output += d.toString()));
  const levels = () => Number([...output.matchAll(/levels (\d+)/g)].at(-1)?.[1] ?? 0);
  try {
    await waitFor('the native meter', async () => {
      if (child.exitCode !== null) throw new Error(`the native meter exited: ${output}`);
      return levels() >= 60 ? true : undefined;
    });
    await sleep(2000);
    const before = levels();
    const t0 = performance.now();
    const usage = await measure(child.pid!, SECONDS);
    const fps = ((levels() - before) * 1000) / (performance.now() - t0);
    if (!/level [1-9]/.test(output)) throw new Error(`the native meter heard nothing: ${output.slice(-200)}`);
    return { ...usage, fps };
  } finally {
    kill();
    process.off('exit', kill);
  }
}

const spread = (xs: number[]) => `${round(Math.min(...xs), 1)}–${round(Math.max(...xs), 1)}`;

describe('whole-app CPU and memory against the floors', () => {
  it('alternates the app in each view, the bare meter, the native meter and the bare painters', async () => {
    const cases: Record<string, () => Promise<Run>> = {
      'app, speech': () => appRun(SPEECH),
      'bare meter': () => bareRun('bare.html', SPEECH),
      'app, speech, mini bar': () => appRun(SPEECH, 'mini'),
      // What moving the mini bar's meter costs in this web engine, with no microphone and no levels.
      'bare mini painter': () => bareRun('bare-mini-painter.html', QUIET),
      'native meter': () => nativeRun(SPEECH),
      'app, speech, hidden': () => appRun(SPEECH, 'hidden'),
      'bare painter': () => bareRun('bare.html?paint=yes', SPEECH),
      'app, speech, fast frames': () => appRun(SPEECH, 'main', { fast: true }),
      'bare painter, fast frames': () => bareRun('bare.html?paint=yes', SPEECH, true),
      'app, silence': () => appRun(QUIET),
      // The host's bar painted 60 times a second with no web engine and no capture, alone and in a window
      // that also holds a hidden web view (as the app's main window does).
      'host bar painter': () => barRun(false),
      'host bar painter beside a web view': () => barRun(true),
    };
    // What each part of the main view costs: the view metering without it (BENCH_ABLATION=1).
    if (process.env.BENCH_ABLATION) {
      for (const [name, css] of Object.entries({
        'no waveform': 'svg[viewBox="0 0 400 72"] { visibility: hidden; }',
        'no level bar': '.app [class*="_bar_"] { visibility: hidden; }',
        'no gauge glow': 'path[filter] { filter: none !important; }',
        'no gauge arc': 'path[filter] { visibility: hidden; }',
        'no animations': '*, *::after { animation: none !important; }',
        'no transitions': '* { transition: none !important; }',
      }))
        cases[`app, speech, ${name}`] = () => appRun(SPEECH, 'main', {}, APP_EXE, css);
      // What the main view costs beyond the painter without the glows and transitions its design draws.
      cases['app, speech, no glows or transitions'] = () =>
        appRun(
          SPEECH,
          'main',
          {},
          APP_EXE,
          'path[filter] { filter: none !important; } .app [class*="_bar_"] * { box-shadow: none !important; } ' +
            '* { transition: none !important; }',
        );
      // Transitions and animations draw at the display's rate, not the levels'.
      cases['app, speech, fast frames, no transitions'] = () =>
        appRun(SPEECH, 'main', { fast: true }, APP_EXE, '* { transition: none !important; }');
      // The mini bar with a meter that stands still: what moving the fill with every level costs.
      cases['app, speech, mini bar, still meter'] = () =>
        appRun(SPEECH, 'mini', {}, APP_EXE, '[class*="_cover_"] { transform: none !important; }');
    }
    if (BEFORE_EXE) {
      for (const [name, run] of Object.entries({
        'app, speech': () => appRun(SPEECH, 'main', {}, BEFORE_EXE),
        'app, speech, mini bar': () => appRun(SPEECH, 'mini', {}, BEFORE_EXE),
        'app, speech, hidden': () => appRun(SPEECH, 'hidden', {}, BEFORE_EXE),
        'app, speech, fast frames': () => appRun(SPEECH, 'main', { fast: true }, BEFORE_EXE),
      }))
        cases[`before: ${name}`] = run;
    }
    // BENCH_CASES="bare meter;app, speech" runs only those cases.
    const only = process.env.BENCH_CASES?.split(';').map((c) => c.trim());
    const runs: Record<string, Run[]> = {};
    for (let i = 0; i < ROUNDS; i++) {
      for (const [name, run] of Object.entries(cases)) {
        if (only && !only.includes(name)) continue;
        (runs[name] ??= []).push(await run());
      }
    }
    const mean = (name: string, k: Exclude<keyof Run, 'threads'>) =>
      runs[name] ? runs[name].reduce((a, u) => a + u[k], 0) / runs[name].length : NaN;
    for (const name of Object.keys(runs)) {
      record({
        section: 'cpu',
        case: name,
        cpuPct: round(mean(name, 'cpu'), 1),
        cpuSpread: spread(runs[name].map((u) => u.cpu)),
        fps: round(mean(name, 'fps'), 0),
        hostPct: round(mean(name, 'cpuHost'), 1),
        rendererPct: round(mean(name, 'cpuRenderer'), 1),
        otherPct: round(mean(name, 'cpuOther'), 1),
        rssMiB: round(mean(name, 'rssMiB'), 1),
        pssMiB: round(mean(name, 'pssMiB'), 1),
        processes: runs[name][0].processes,
      });
    }
    // Where the mini bar's time goes: each process's threads, from the last round.
    for (const name of [
      'app, speech, mini bar',
      'before: app, speech, mini bar',
      'app, speech, hidden',
      'native meter',
    ]) {
      const last = runs[name]?.at(-1);
      if (!last) continue;
      for (const [thread, pct] of last.threads.slice(0, 8))
        record({ section: 'threads', case: name, thread, cpuPct: round(pct, 2) });
    }
    if (barPaints.length) {
      record({
        section: 'paint',
        case: 'host bar, one frame',
        medianMs: round(Math.max(...barPaints.map((b) => b.paint_median_ms)), 4),
        p99Ms: round(Math.max(...barPaints.map((b) => b.paint_p99_ms)), 4),
        target: 'p99 ≤ 0.3',
      });
    }
    const ratio = (a: string, b: string, target = '', k: Exclude<keyof Run, 'threads'> = 'cpu') => ({
      section: 'ratio',
      case: `${a} ÷ ${b}${k === 'cpu' ? '' : ` (${k === 'rssMiB' ? 'RSS' : 'PSS'})`}`,
      ratio: round(mean(a, k) / mean(b, k), 2),
      target,
    });
    const befores = Object.keys(runs).filter((name) => name.startsWith('before: '));
    const rows = [
      ...befores.map((name) => ratio(name.slice('before: '.length), name)),
      ...befores.map((name) =>
        ratio(name, name.includes('mini') || name.includes('hidden') ? 'bare meter' : 'bare painter'),
      ),
      ratio('app, speech', 'bare painter', '≤ 1.5'),
      ratio('app, speech', 'bare meter'),
      ratio('app, speech, mini bar', 'bare meter', '≤ 1.3'),
      ratio('bare mini painter', 'bare meter'),
      ratio('app, speech, mini bar', 'bare mini painter'),
      ratio('app, speech, hidden', 'bare meter'),
      ratio('app, silence', 'bare meter', '≤ 1.2'),
      ratio('app, speech, fast frames', 'app, speech', '≤ 1.1'),
      ratio('before: app, speech, fast frames', 'before: app, speech'),
      ratio('bare painter, fast frames', 'bare painter'),
      ratio('app, speech, fast frames', 'bare painter, fast frames'),
      ratio('app, speech, no glows or transitions', 'bare painter'),
      ratio('app, speech, mini bar, still meter', 'bare meter'),
      ratio('app, speech, fast frames, no transitions', 'app, speech'),
      ratio('app, speech', 'native meter'),
      ratio('app, speech, mini bar', 'native meter', '≤ 3.0'),
      ratio('before: app, speech, mini bar', 'native meter'),
      ratio('app, speech, mini bar', 'host bar painter'),
      ratio('host bar painter beside a web view', 'host bar painter'),
      ratio('app, speech, hidden', 'native meter', '≤ 1.2'),
      ratio('app, speech, mini bar', 'before: app, speech, mini bar', '≤ 1.0', 'rssMiB'),
      ratio('bare meter', 'native meter'),
      ratio('app, speech', 'bare meter', '≤ 1.2', 'rssMiB'),
      ratio('app, speech', 'before: app, speech', '≤ 1.0', 'rssMiB'),
      ratio('app, speech, hidden', 'before: app, speech, hidden', '≤ 1.0', 'rssMiB'),
      ratio('app, speech', 'bare meter', '', 'pssMiB'),
    ];
    // A quick run of some cases (BENCH_CASES) leaves out the ratios it has no figures for.
    record(...rows.filter((r) => Number.isFinite(r.ratio)));
  });
});

describe('the mini bar', () => {
  it("colours its fill by the page's zone within a short time of the level that changed it", async () => {
    await sound.setDefaultMicrophone(STEPS);
    const home = new Home();
    const app = await App.start(display, home, engineEnv());
    try {
      await leaveWizard(app);
      await pressUntilShown(app.page, '.btn-start', '.warmup-section');
      await app.page.click('.btn-start');
      await app.page.waitForSelector('.btn-stop');
      await app.page.keyboard.press('Escape');
      await app.windowWhere('the bar', (g) => g.width === 280, 10_000);
      // In the page, through what DevTools reaches: the host's messages as they arrive (each batch of
      // level reads; the last read of a batch is made as the host sends it, the others 1/60 s apart before),
      // the store's zone after each read, and the record the page sends the host's bar.
      const store = await findStore(app.page);
      await app.page.evaluate(async (s: Store) => {
        const w = window as unknown as Record<string, unknown>;
        const bridge = (await (w['__shellIpc'] as Promise<Record<string, unknown>>)) as {
          call: (...a: unknown[]) => unknown;
          channelMessage: { connect(f: (id: number, json: string) => void): void };
        };
        const lags: number[] = [];
        let reads = 0;
        let zone = s.getState()['zone'] as { name: string };
        // Zone changes waiting for their record: the read that made each, counted in this batch.
        let changed: { read: number; zone: string }[] = [];
        let waiting: { at: number; zone: string }[] = [];
        s.subscribe((st: Record<string, unknown>) => {
          reads++;
          const z = st['zone'] as { name: string };
          if (z.name !== zone.name) changed.push({ read: reads, zone: z.name });
          zone = z;
        });
        bridge.channelMessage.connect((_id, json) => {
          const n = (JSON.parse(json) as { levels?: unknown[] }).levels?.length ?? 0;
          if (!n) return;
          const now = performance.now();
          for (const c of changed) waiting.push({ at: now - (reads - c.read) * (1000 / 60), zone: c.zone });
          changed = [];
          reads = 0;
        });
        const call = bridge.call.bind(bridge);
        bridge.call = (id: unknown, name: unknown, json: unknown) => {
          if (name === 'set_mini_bar') {
            // The record carries the zone now: a change to it is shown from here on, and any other change
            // still waiting was undone by a later one before it was ever sent.
            const now = performance.now();
            const sent = (JSON.parse(String(json)) as { state: { zone: string } }).state.zone;
            const shown = waiting.filter((x) => x.zone === sent).at(-1);
            if (shown) lags.push(now - shown.at);
            waiting = [];
          }
          return call(id, name, json);
        };
        w['__zoneLags'] = lags;
      }, store);
      await sleep(SECONDS * 1000);
      const lags = await app.page.evaluate(() => (window as unknown as { __zoneLags: number[] }).__zoneLags);
      if (lags.length === 0) throw new Error('the zone never changed while the bar showed');
      const q = quantiles(lags);
      record({
        section: 'latency',
        case: 'mini bar: zone colour behind its level',
        changes: lags.length,
        medianMs: round(q.median, 1),
        maxMs: round(Math.max(...lags), 1),
        target: '≤ 100',
      });
    } finally {
      await app.quit();
      home.remove();
    }
  });
});

describe('the app with no rendering switches given', () => {
  it('meters speech with the switches the program picks itself', async () => {
    const u = await appRun(SPEECH, 'main', { rendering: false });
    record({
      section: 'cpu',
      case: 'app, speech, no switches given',
      cpuPct: round(u.cpu, 1),
      cpuSpread: '',
      fps: round(u.fps, 0),
      hostPct: round(u.cpuHost, 1),
      rendererPct: round(u.cpuRenderer, 1),
      otherPct: round(u.cpuOther, 1),
      rssMiB: round(u.rssMiB, 1),
      pssMiB: round(u.pssMiB, 1),
      processes: u.processes,
    });
  });
});

describe('alert latency in the real app', () => {
  /**
   * From the moment a loud voice starts on a silent microphone to the first alert class on the window,
   * seen from inside the page (the same clock): in the main view, and hidden in the tray, where the
   * levels come in batches.
   */
  async function latency(hidden: boolean): Promise<number> {
    await sound.setDefaultMicrophone(QUIET);
    const home = new Home();
    home.writeConfig({ ...DEFAULT_CONFIG, threshold: 30 });
    const app = await App.start(display, home, engineEnv(), APP_EXE);
    try {
      await leaveWizard(app);
      await pressUntilShown(app.page, '.btn-start', '.warmup-section');
      await app.page.click('.btn-start');
      await app.page.waitForSelector('.btn-stop');
      await app.page.evaluate(() => {
        const w = window as unknown as { __alertAt?: number };
        new MutationObserver(() => {
          if (!w.__alertAt && document.querySelector('.app')?.className.includes('alert-tier-'))
            w.__alertAt = Date.now();
        }).observe(document.body, { subtree: true, attributes: true, attributeFilter: ['class'] });
      });
      if (hidden) {
        const w = await app.window();
        await display.x('xdotool', 'windowactivate', '--sync', w.id);
        await display.x('xdotool', 'key', 'alt+F4');
        await app.page.waitForFunction(() => document.visibilityState === 'hidden', { polling: 100 });
      }
      await sleep(1500);
      const t0 = Date.now();
      const voice = await sound.play(QUIET, audio.loud);
      const at = await app.page.waitForFunction(() => (window as unknown as { __alertAt?: number }).__alertAt, {
        polling: 50,
        timeout: 20_000,
      });
      voice.stop();
      return ((await at.jsonValue()) as number) - t0;
    } finally {
      await app.quit();
      home.remove();
    }
  }

  it('visible and hidden in the tray', async () => {
    const n = Number(process.env.BENCH_LATENCY_RUNS ?? 3);
    for (const [name, hidden, target] of [
      ['main view', false, '≤ 0.3'],
      ['hidden in the tray', true, '≤ 0.5'],
    ] as const) {
      const times: number[] = [];
      for (let i = 0; i < n; i++) times.push(await latency(hidden));
      record({
        section: 'latency',
        case: `app, quiet → loud step, ${name}`,
        steps: times.length,
        medianS: round(quantiles(times).median / 1000),
        maxS: round(Math.max(...times) / 1000),
        all: times.map((t) => round(t / 1000)).join(' '),
        target,
      });
    }
  });
});

describe('idle costs and start-up', () => {
  it('idle main view, then hidden in the tray', async () => {
    const home = new Home();
    await sound.setDefaultMicrophone(QUIET);
    const app = await App.start(display, home, engineEnv(), APP_EXE);
    try {
      await leaveWizard(app);
      await sleep(3000);
      const shown = await measure(app.process.pid!, IDLE_SECONDS);
      const w = await app.window();
      await display.x('xdotool', 'windowactivate', '--sync', w.id);
      await display.x('xdotool', 'key', 'alt+F4');
      await waitFor('the window to hide', async () =>
        (await display.x('xdotool', 'search', '--onlyvisible', '--name', '^Murmelo$')).trim() === '' ? true : undefined,
      ).catch(() => undefined);
      await sleep(3000);
      const hidden = await measure(app.process.pid!, IDLE_SECONDS);
      record(
        {
          section: 'idle',
          case: 'main view, not metering',
          cpuPct: round(shown.cpu, 2),
          rssMiB: round(shown.rssMiB, 1),
        },
        {
          section: 'idle',
          case: 'hidden in the tray',
          cpuPct: round(hidden.cpu, 2),
          rssMiB: round(hidden.rssMiB, 1),
          target: '≤ 0.5',
        },
      );
    } finally {
      await app.quit();
      home.remove();
    }
  });

  it('launch to the wizard’s first paint', async () => {
    const times: number[] = [];
    for (let i = 0; i < Number(process.env.BENCH_STARTS ?? 3); i++) {
      const home = new Home();
      const launched = Date.now();
      const app = await App.start(display, home, engineEnv(), APP_EXE);
      try {
        await app.page.waitForSelector('[data-step="intro"]');
        const paint = await app.page.evaluate(async () => {
          for (let n = 0; n < 100; n++) {
            const fcp = performance.getEntriesByName('first-contentful-paint')[0];
            if (fcp) return performance.timeOrigin + fcp.startTime;
            await new Promise((r) => setTimeout(r, 50));
          }
          return NaN;
        });
        times.push(paint - launched);
      } finally {
        await app.quit();
        home.remove();
      }
    }
    const q = quantiles(times);
    record({
      section: 'start-up',
      case: 'launch → wizard first paint',
      medianS: round(q.median / 1000, 2),
      all: times.map((t) => round(t / 1000, 2)).join(' '),
    });
  });
});
