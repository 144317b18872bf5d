// Per-frame main-thread cost and alert latency of the built UI document in headless Chromium, whose
// stand-in host streams a WAV file's levels at the host's pace: the page's own timing around each
// display-frame callback.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, it } from 'vitest';
import { buildApp, launchBrowser, serve } from '../ui/browser-tests/chromium';
import { makeAudioFixtures, type AudioFixtures } from '../ui/browser-tests/fixtures';
import { wavLevels } from '../ui/browser-tests/pageHost';
import { quantiles, record, round } from './record';

const FRAMES = Number(process.env.BENCH_FRAMES ?? 1500);

let workDir: string;
let audio: AudioFixtures;
let step: string;
let site: { url: string; close: () => Promise<void> };

beforeAll(async () => {
  workDir = mkdtempSync(join(tmpdir(), 'murmelo-bench-'));
  audio = makeAudioFixtures(join(workDir, 'audio'));
  // 12 s of silence, then 2 s loud: the cooldown after one alert has ended before the next step comes.
  const format = ['-r', '48000', '-c', '1', '-b', '16', '-e', 'signed-integer'];
  const quiet = join(workDir, 'quiet.wav');
  const loud = join(workDir, 'loud2.wav');
  step = join(workDir, 'step.wav');
  execFileSync('sox', ['-n', ...format, quiet, 'trim', '0', '12']);
  execFileSync('sox', [
    '-n',
    ...format,
    loud,
    'synth',
    '2',
    'whitenoise',
    'synth',
    '2',
    'sine',
    'amod',
    '3',
    '80',
    'gain',
    '-n',
    '-3',
  ]);
  execFileSync('sox', [quiet, loud, step]);
  site = await serve(await buildApp('bench-ui'));
});

afterAll(async () => {
  await site?.close();
  rmSync(workDir, { recursive: true, force: true });
});

/**
 * Installed before the page's scripts: a host stand-in, a wrapper that times every display-frame callback
 * together with the renders it queued (a microtask queued after the callback runs after theirs), a count
 * of DOM mutations, and a tap on the microphone that notes when the first loud sample after a quiet spell
 * reaches the page, with the times the window's alert classes appear.
 */
function instrument(threshold: number, levels: [number, number][]): void {
  const w = window as unknown as Record<string, unknown>;
  let timer: ReturnType<typeof setInterval> | undefined;
  // Reads since the last loud one: a loud read after a second of quiet is the step the latency counts from.
  let quiet = 0;
  w['__MURMELO_TEST_TRANSPORT__'] = {
    call(name: string, args: Record<string, unknown>) {
      if (name === 'get_config') return Promise.resolve({ threshold, selected_mic: 'default' });
      if (name === 'save_config' || name === 'set_mini_mode') return Promise.resolve(null);
      if (name === 'watch_microphones') return Promise.resolve({ sources: [] });
      if (name === 'capture_start') {
        const channel = args.channel as { onmessage(m: unknown): void };
        let next = 0;
        if (timer !== undefined) clearInterval(timer);
        timer = setInterval(() => {
          const read = levels[next++ % levels.length];
          if (read[0] > 20) {
            if (quiet > 60) {
              bench.loudAt.push(performance.now());
              bench.loudFrame.push(bench.count);
            }
            quiet = 0;
          } else quiet++;
          channel.onmessage({ levels: [read] });
        }, 1000 / 60);
        return Promise.resolve({ sample_rate: 48000 });
      }
      if (name === 'capture_stop' && timer !== undefined) clearInterval(timer);
      if (name.startsWith('capture_')) return Promise.resolve(null);
      return Promise.reject(`Command ${name} not found`);
    },
  };
  const bench = {
    recording: false,
    frames: [] as number[],
    mutations: 0,
    loudAt: [] as number[],
    alertAt: [] as number[],
    // Display frames so far, to tell a latency of many frames from one of few slow frames.
    count: 0,
    loudFrame: [] as number[],
    alertFrame: [] as number[],
  };
  w['__bench'] = bench;
  const raf = window.requestAnimationFrame.bind(window);
  let frameTs = -1;
  window.requestAnimationFrame = (callback) =>
    raf((ts) => {
      bench.count++;
      if (!bench.recording) return callback(ts);
      const t0 = performance.now();
      callback(ts);
      queueMicrotask(() => {
        const spent = performance.now() - t0;
        // Several callbacks of one frame add up to that frame's cost.
        if (ts === frameTs) bench.frames[bench.frames.length - 1] += spent;
        else bench.frames.push(spent);
        frameTs = ts;
      });
    });
  new MutationObserver((records) => {
    if (bench.recording) bench.mutations += records.length;
  }).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  let lastAlert = false;
  new MutationObserver(() => {
    const alert = document.querySelector('.app')?.className.includes('alert-tier-') ?? false;
    if (alert && !lastAlert) {
      bench.alertAt.push(performance.now());
      bench.alertFrame.push(bench.count);
    }
    lastAlert = alert;
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['class'], childList: true });
}

/**
 * The main view metering from Start on. The loud fixture meters about 50 here, so the alert cases use a
 * stored limit of 30 to stay over it.
 */
async function openApp(browser: Browser, wav: string, threshold = 70): Promise<Page> {
  const page = await browser.newPage();
  await page.setViewport({ width: 420, height: 620 });
  await page.evaluateOnNewDocument(instrument, threshold, wavLevels(wav));
  await page.goto(site.url);
  const skip = await page.waitForSelector('[data-step="intro"] ::-p-text(Skip Setup)');
  await skip!.click();
  await page.waitForSelector('.app');
  await page.click('.btn-start');
  await page.waitForSelector('.warmup-section');
  await page.click('.btn-start');
  await page.waitForSelector('.btn-stop');
  return page;
}

type Metrics = Record<string, number>;
async function metrics(page: Page): Promise<Metrics> {
  const m = await page.metrics();
  return m as Metrics;
}

interface TraceEvent {
  name: string;
  ph: string;
  pid: number;
  tid: number;
  ts: number;
  dur?: number;
  tdur?: number;
  args?: { name?: string };
}

/**
 * The main thread's own CPU time in each frame's display-frame callbacks, from the trace's thread clock.
 * The page's wall-clock timing also counts the time the thread waited for a core, which on a busy machine
 * makes most of its slowest frames.
 */
function callbackCpuMs(events: TraceEvent[]): number[] {
  const main = new Set(
    events.filter((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain').map((e) => `${e.pid}:${e.tid}`),
  );
  const calls = events
    .filter((e) => e.ph === 'X' && e.name === 'FireAnimationFrame' && main.has(`${e.pid}:${e.tid}`))
    .sort((a, b) => a.ts - b.ts);
  const frames: number[] = [];
  let end = -Infinity;
  for (const e of calls) {
    const cpu = (e.tdur ?? e.dur ?? 0) / 1000;
    // Callbacks of one frame run back to back.
    if (e.ts - end < 200) frames[frames.length - 1] += cpu;
    else frames.push(cpu);
    end = e.ts + (e.dur ?? 0);
  }
  return frames;
}

/** Records `FRAMES` frames and the main thread's task, script, style and layout time over them. */
async function frameCost(page: Page, name: string): Promise<void> {
  await new Promise((r) => setTimeout(r, 2000));
  await page.tracing.start({ categories: ['devtools.timeline'] });
  const before = await metrics(page);
  await page.evaluate(() => {
    const b = (window as unknown as { __bench: { recording: boolean; frames: number[]; mutations: number } }).__bench;
    b.frames.length = 0;
    b.mutations = 0;
    b.recording = true;
  });
  await page.waitForFunction(
    (n: number) => (window as unknown as { __bench: { frames: number[] } }).__bench.frames.length >= n,
    {
      timeout: 600_000,
      polling: 500,
    },
    FRAMES,
  );
  const after = await metrics(page);
  const trace = JSON.parse(Buffer.from((await page.tracing.stop())!).toString()) as { traceEvents: TraceEvent[] };
  const cpu = quantiles(callbackCpuMs(trace.traceEvents));
  const { frames, mutations } = await page.evaluate(() => {
    const b = (window as unknown as { __bench: { recording: boolean; frames: number[]; mutations: number } }).__bench;
    b.recording = false;
    return { frames: b.frames.slice(), mutations: b.mutations };
  });
  const q = quantiles(frames);
  const per = (k: string) => round((((after[k] ?? 0) - (before[k] ?? 0)) * 1000) / frames.length);
  record({
    section: 'frame',
    case: name,
    frames: frames.length,
    medianMs: round(q.median),
    p99Ms: round(q.p99),
    meanMs: round(q.mean),
    cpuMedianMs: round(cpu.median),
    cpuP99Ms: round(cpu.p99),
    mutationsPerFrame: round(mutations / frames.length, 2),
    taskMsPerFrame: per('TaskDuration'),
    scriptMsPerFrame: per('ScriptDuration'),
    styleMsPerFrame: per('RecalcStyleDuration'),
    layoutMsPerFrame: per('LayoutDuration'),
  });
}

describe('per-frame main-thread cost', () => {
  it('main view, speech', async () => {
    const { browser, close } = await launchBrowser({ lang: 'en-US' }, 300_000);
    try {
      await frameCost(await openApp(browser, audio.speech20), 'main view, speech');
    } finally {
      await close();
    }
  });

  it('main view, silence', async () => {
    const { browser, close } = await launchBrowser({ lang: 'en-US' }, 300_000);
    try {
      await frameCost(await openApp(browser, audio.silence), 'main view, silence');
    } finally {
      await close();
    }
  });

  it('main view, tier-3 alert', async () => {
    const { browser, close } = await launchBrowser({ lang: 'en-US' }, 300_000);
    try {
      const page = await openApp(browser, audio.loud, 30);
      await page.waitForSelector('.app.alert-tier-3', { timeout: 60_000 });
      await frameCost(page, 'main view, tier-3 alert');
    } finally {
      await close();
    }
  });
});

describe('alert latency', () => {
  it('from the first loud sample to the first alert class', async () => {
    const { browser, close } = await launchBrowser({ lang: 'en-US' }, 300_000);
    try {
      const page = await openApp(browser, step, 30);
      const cycles = Number(process.env.BENCH_ALERT_CYCLES ?? 4);
      await page.waitForFunction(
        (n: number) => (window as unknown as { __bench: { alertAt: number[] } }).__bench.alertAt.length >= n,
        { timeout: (cycles + 1) * 15_000, polling: 250 },
        cycles,
      );
      type Marks = { loudAt: number[]; alertAt: number[]; loudFrame: number[]; alertFrame: number[] };
      const m = await page.evaluate(() => (window as unknown as { __bench: Marks }).__bench);
      const pairs = m.loudAt
        .map((t, i) => {
          const j = m.alertAt.findIndex((at) => at >= t);
          return j < 0 ? null : { seconds: m.alertAt[j] - t, frames: m.alertFrame[j] - m.loudFrame[i] };
        })
        .filter((p): p is { seconds: number; frames: number } => p !== null && p.seconds < 5000);
      const q = quantiles(pairs.map((p) => p.seconds));
      record({
        section: 'latency',
        case: 'quiet → loud step',
        steps: pairs.length,
        medianS: round(q.median / 1000),
        maxS: round(Math.max(...pairs.map((p) => p.seconds)) / 1000),
        all: pairs.map((p) => round(p.seconds / 1000)).join(' '),
        frames: pairs.map((p) => p.frames).join(' '),
      });
    } finally {
      await close();
    }
  });
});
