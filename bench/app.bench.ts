// The real app under Xvfb against two floors in the same web engine (a bare meter and a bare painter),
// run alternately with the same fake microphone; then its idle costs and its start-up time.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { afterAll, beforeAll, describe, it } from 'vitest';
import { makeAudioFixtures, type AudioFixtures } from '../ui/browser-tests/fixtures';
import { APP, App, Display, Home, freePort, leaveWizard, pressUntilShown, sleep, waitFor } from '../tests/app/harness';
import { measure, type Usage } from './procstat';
import { quantiles, record, round } from './record';

const SECONDS = Number(process.env.BENCH_SECONDS ?? 60);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 2);
const IDLE_SECONDS = Number(process.env.BENCH_IDLE_SECONDS ?? 30);
const PAGE_HOST = resolve(__dirname, '../build/murmelo_bench_page');
// Another build of the app to measure (an earlier one kept for comparison), else the one just built.
const APP_EXE = process.env.BENCH_APP ?? APP;
const PAGES = resolve(__dirname, 'pages');

let display: Display;
let workDir: string;
let audio: AudioFixtures;

beforeAll(async () => {
  workDir = mkdtempSync(join(tmpdir(), 'murmelo-bench-app-'));
  audio = makeAudioFixtures(join(workDir, 'audio'));
  display = await Display.start({ tray: true });
});

afterAll(async () => {
  await display?.stop();
  rmSync(workDir, { recursive: true, force: true });
});

/**
 * The web engine's switches for every run alike: the fake microphone playing `wav`, and software rendering
 * (no GPU here) unless `rendering` is false, which leaves that choice to the program.
 */
function engineFlags(wav: string, rendering = true): Record<string, string> {
  return {
    QTWEBENGINE_CHROMIUM_FLAGS: [
      ...(rendering ? ['--disable-gpu', '--disable-gpu-compositing'] : []),
      '--use-fake-device-for-media-stream',
      '--use-fake-ui-for-media-stream',
      `--use-file-for-fake-audio-capture=${wav}`,
    ].join(' '),
  };
}

/** The app metering `wav` from Start on; measured after three seconds of settling. */
async function appRun(wav: string, rendering = true): Promise<Usage> {
  const home = new Home();
  const app = await App.start(display, home, engineFlags(wav, rendering), APP_EXE);
  try {
    await leaveWizard(app);
    await pressUntilShown(app.page, '.btn-start', '.warmup-section');
    await app.page.click('.btn-start');
    await app.page.waitForSelector('.btn-stop');
    await sleep(3000);
    return await measure(app.process.pid!, SECONDS);
  } finally {
    await app.quit();
    home.remove();
  }
}

/** A floor page in the bench's page host, measured once its frame loop runs. */
async function bareRun(page: string, wav: string): Promise<Usage> {
  const home = new Home();
  const port = await freePort();
  const child = spawn(PAGE_HOST, [join(PAGES, page)], {
    env: home.env(display, { ...engineFlags(wav), QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` }),
    stdio: 'ignore',
    detached: true,
  });
  const kill = () => {
    try {
      process.kill(-child.pid!, 'SIGKILL');
    } catch {
      /* gone */
    }
  };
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
    await sleep(3000);
    const usage = await measure(child.pid!, SECONDS);
    browser.disconnect();
    return usage;
  } finally {
    kill();
    process.off('exit', kill);
    home.remove();
  }
}

const spread = (xs: number[]) => `${round(Math.min(...xs), 1)}–${round(Math.max(...xs), 1)}`;

describe('whole-app CPU and memory against the floors', () => {
  it('alternates app (speech, silence), bare meter and bare painter', async () => {
    const runs: Record<string, Usage[]> = {
      'app, speech': [],
      'app, silence': [],
      'bare meter': [],
      'bare painter': [],
    };
    for (let i = 0; i < ROUNDS; i++) {
      runs['app, speech'].push(await appRun(audio.speech20));
      runs['bare meter'].push(await bareRun('bare-meter.html', audio.speech20));
      runs['app, silence'].push(await appRun(audio.silence));
      runs['bare painter'].push(await bareRun('bare-painter.html', audio.speech20));
    }
    const mean = (name: string, k: keyof Usage) => runs[name].reduce((a, u) => a + u[k], 0) / runs[name].length;
    for (const name of Object.keys(runs)) {
      record({
        section: 'cpu',
        case: name,
        cpuPct: round(mean(name, 'cpu'), 1),
        cpuSpread: spread(runs[name].map((u) => u.cpu)),
        hostPct: round(mean(name, 'cpuHost'), 1),
        rendererPct: round(mean(name, 'cpuRenderer'), 1),
        otherPct: round(mean(name, 'cpuOther'), 1),
        rssMiB: round(mean(name, 'rssMiB'), 1),
        pssMiB: round(mean(name, 'pssMiB'), 1),
        processes: runs[name][0].processes,
      });
    }
    record(
      {
        section: 'ratio',
        case: 'app speech ÷ bare painter (CPU)',
        ratio: round(mean('app, speech', 'cpu') / mean('bare painter', 'cpu'), 2),
        target: '≤ 1.3',
      },
      {
        section: 'ratio',
        case: 'app speech ÷ bare meter (CPU)',
        ratio: round(mean('app, speech', 'cpu') / mean('bare meter', 'cpu'), 2),
        target: '',
      },
      {
        section: 'ratio',
        case: 'app silence ÷ bare meter (CPU)',
        ratio: round(mean('app, silence', 'cpu') / mean('bare meter', 'cpu'), 2),
        target: '≤ 1.2',
      },
      {
        section: 'ratio',
        case: 'app speech ÷ bare meter (RSS)',
        ratio: round(mean('app, speech', 'rssMiB') / mean('bare meter', 'rssMiB'), 2),
        target: '≤ 1.2',
      },
      {
        section: 'ratio',
        case: 'app speech ÷ bare meter (PSS)',
        ratio: round(mean('app, speech', 'pssMiB') / mean('bare meter', 'pssMiB'), 2),
        target: '',
      },
    );
  });
});

describe('the app with no rendering switches given', () => {
  it('meters speech with the switches the program picks itself', async () => {
    const u = await appRun(audio.speech20, false);
    record({
      section: 'cpu',
      case: 'app, speech, no switches given',
      cpuPct: round(u.cpu, 1),
      cpuSpread: '',
      hostPct: round(u.cpuHost, 1),
      rendererPct: round(u.cpuRenderer, 1),
      otherPct: round(u.cpuOther, 1),
      rssMiB: round(u.rssMiB, 1),
      pssMiB: round(u.pssMiB, 1),
      processes: u.processes,
    });
  });
});

describe('idle costs and start-up', () => {
  it('idle main view, then hidden in the tray', async () => {
    const home = new Home();
    const app = await App.start(display, home, engineFlags(audio.silence), APP_EXE);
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
      const app = await App.start(display, home, engineFlags(audio.silence), APP_EXE);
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
