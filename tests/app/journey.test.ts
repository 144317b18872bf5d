// The whole journey a user makes in the real app, one step after another on one fresh home: the wizard's
// calibration, two metered sessions with alerts and their summaries, the mini bar, the tray, a restart that
// keeps settings, history and place, and metering that goes on while the window is hidden in the tray.
// A screenshot of each step goes to test-output/journey/ for a look by eye.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it, onTestFinished } from 'vitest';
import { makeAudioFixtures } from '../../ui/browser-tests/fixtures';
import {
  App,
  Display,
  Home,
  levelMessages,
  micFrom,
  pressUntilShown,
  recordLevelMessages,
  sleep,
  waitFor,
  type WindowGeometry,
} from './harness';
import { clickBar, waitForBar } from './hostBar';
import { readScreen, writePng } from './framebuffer';
import { chooseFromTray, closeWindow, exitStatus } from './trayHost';

const SHOTS = resolve(__dirname, '../../test-output/journey');
// A loaded two-core machine may take many seconds for what normally takes one.
const WAIT = { timeout: 30_000 } as const;

/** The fake microphone's timeline in seconds from the moment a capture opens; the file then loops. */
interface Timeline {
  wav: string;
  loudFrom: number;
  silenceFrom: number;
  end: number;
}

/**
 * Normal speech twice, the same speech raised to a shout twice (compressed and driven to peaks at −1 dBFS:
 * plain speech at full scale still reads only about the lowest limit the calibration suggests), then
 * silence: one WAV made with sox.
 */
function makeTimeline(dir: string): Timeline {
  const f = makeAudioFixtures(dir);
  const wav = join(dir, 'journey.wav');
  const loud = join(dir, 'speech-loud.wav');
  execFileSync(
    'sox',
    [
      f.speech20,
      loud,
      'gain',
      '-n',
      '-1',
      'compand',
      '0.005,0.1',
      '-70,-70,-40,-10,0,-1',
      '-3',
      'overdrive',
      '10',
      'gain',
      '-n',
      '-1',
    ],
    { stdio: ['ignore', 'ignore', 'pipe'] },
  );
  execFileSync('sox', [f.speech20, f.speech20, loud, loud, f.silence, f.silence, f.silence, f.silence, wav]);
  const seconds = (file: string) => Number(execFileSync('soxi', ['-D', file]).toString());
  const speech = seconds(f.speech20);
  return { wav, loudFrom: 2 * speech, silenceFrom: 4 * speech, end: seconds(wav) };
}

/** What the main view shows, read from its elements. */
interface ViewSample {
  at: number;
  hidden: boolean;
  appClass: string;
  level: number;
  zone: string;
  tooLoud: number;
  timer: string;
  breathing: boolean;
  arc: string;
  litBars: number;
}

interface Recorder {
  samples: ViewSample[];
  tones: { at: number; hidden: boolean }[];
  waveUpdates: { at: number; hidden: boolean }[];
}

/**
 * Watches the document from inside: the view every 100 ms, each redraw of the waveform, and each note the
 * tone generator starts (the oscillator creation wrapped in place, so production code needs no hook).
 */
async function installRecorder(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { __journey?: Recorder };
    if (w.__journey) return;
    const rec: Recorder = { samples: [], tones: [], waveUpdates: [] };
    w.__journey = rec;
    const proto = BaseAudioContext.prototype;
    const create = proto.createOscillator;
    proto.createOscillator = function (this: BaseAudioContext) {
      rec.tones.push({ at: Date.now(), hidden: document.hidden });
      return create.call(this);
    };
    const num = (el: Element | null | undefined) => Number(el?.textContent ?? NaN);
    setInterval(() => {
      const app = document.querySelector('.app');
      if (!app) return;
      const tooLoud = [...app.querySelectorAll('.main-row [class*="_label_"]')].find(
        (l) => l.textContent === 'Too Loud',
      );
      const bar = app.querySelector('.main-row + div');
      rec.samples.push({
        at: Date.now(),
        hidden: document.hidden,
        appClass: app.className,
        level: num(app.querySelector('[class*="_levelText_"]')),
        zone: app.querySelector('[class*="_zoneText_"]')?.textContent ?? '',
        tooLoud: num(tooLoud?.previousElementSibling),
        timer: app.querySelector('.timer')?.textContent ?? '',
        breathing: /Breathe (in|out)/.test(app.textContent ?? '') && app.querySelector('.btn-stop') !== null,
        arc: app.querySelector('[class*="_filledArc_"]')?.getAttribute('stroke-dashoffset') ?? '',
        litBars: bar ? [...bar.children].filter((b) => (b as HTMLElement).style.opacity === '1').length : 0,
      });
    }, 100);
    // One redraw of the waveform per level the store takes (it scrolls its trace by a transform and draws the
    // new step), so these count levels per second.
    new MutationObserver((records) => {
      const wave = document.querySelector('.main-row + div + div svg');
      if (wave && records.some((r) => wave.contains(r.target)))
        rec.waveUpdates.push({ at: Date.now(), hidden: document.hidden });
    }).observe(document.body, { subtree: true, attributes: true, attributeFilter: ['d', 'points', 'transform'] });
  });
}

const recorder = (page: Page) => page.evaluate(() => (window as unknown as { __journey: Recorder }).__journey);

const between = <T extends { at: number }>(xs: T[], from: number, to: number) =>
  xs.filter((x) => x.at >= from && x.at < to);
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] ?? NaN;

/** Presses a button of the wizard's current page by its label. */
async function press(page: Page, step: string, label: string): Promise<void> {
  const button = await page.waitForSelector(`[data-step="${step}"] ::-p-text(${label})`, WAIT);
  await button!.click();
}

/** Start, skip the breathing warm-up, and answer when the capture runs (the timeline's zero). */
async function startSession(page: Page): Promise<number> {
  await pressUntilShown(page, '.btn-start', '.warmup-section', WAIT.timeout);
  const skip = await page.waitForSelector('.warmup-section ::-p-text(Skip)');
  await skip!.click();
  await page.waitForSelector('.btn-stop', WAIT);
  return Date.now();
}

/** Stop, check the summary's score and the record it added, close it with "Done". */
async function stopSession(page: Page, shot: string): Promise<number> {
  await page.click('.btn-stop');
  await page.waitForSelector('#summary-title', WAIT);
  const score = await page.$eval('[class*="_scoreValue_"]', (e) => Number(e.textContent));
  expect(score).toBeGreaterThanOrEqual(0);
  expect(score).toBeLessThanOrEqual(100);
  await sleep(500); // the score circle's entrance
  await page.screenshot({ path: join(SHOTS, shot) });
  const done = await page.waitForSelector('::-p-text(Done)');
  await done!.click();
  await page.waitForFunction(() => !document.querySelector('#summary-title'));
  return score;
}

const storedRecords = (page: Page) =>
  page.evaluate(
    () => JSON.parse(localStorage.getItem('murmelo_session_history') ?? '[]') as { score: number; threshold: number }[],
  );

const isNormal = (g: WindowGeometry) => g.width === 420 && g.height === 620 && g.decorated;
// The bar grows to 84 while its sponsor row shows.
const isBar = (g: WindowGeometry) => g.width === 280 && (g.height === 44 || g.height === 84) && !g.decorated;

describe('the journey in the real app', () => {
  let audioDir: string;
  let timeline: Timeline;
  let display: Display;
  let home: Home;
  let app: App;
  let limit: number;
  let moved: WindowGeometry;

  const launch = async () => {
    app = await App.start(display, home, micFrom(timeline.wav));
    await installRecorder(app.page);
    await recordLevelMessages(app.page);
  };
  const shot = (name: string) => app.page.screenshot({ path: join(SHOTS, name) });

  beforeAll(async () => {
    mkdirSync(SHOTS, { recursive: true });
    audioDir = mkdtempSync(join(tmpdir(), 'murmelo-journey-audio-'));
    timeline = makeTimeline(audioDir);
    display = await Display.start({ tray: true, framebuffer: true });
    home = new Home();
  });

  afterAll(async () => {
    await app?.kill();
    await display?.stop();
    home?.remove();
    rmSync(audioDir, { recursive: true, force: true });
  });

  it('1. first start: the wizard calibrates on normal speech and its limit is used', async () => {
    await launch();
    await app.page.waitForSelector('[data-step="intro"]', WAIT);
    await sleep(300);
    await shot('01-wizard-welcome.png');
    await press(app.page, 'intro', 'Next');
    await press(app.page, 'how', 'Next');
    await press(app.page, 'breathe', 'Skip');
    await app.page.waitForSelector('[data-step="listening"]');
    await sleep(4000);
    await shot('02-wizard-listening.png');
    await app.page.waitForSelector('[data-step="result"]', WAIT);
    const [average, suggested] = await app.page.$$eval('[class*="_resultValue_"]', (els) =>
      els.map((e) => Number(e.textContent)),
    );
    expect(average).toBeGreaterThan(0);
    expect(suggested).toBeGreaterThanOrEqual(40);
    expect(suggested).toBeLessThanOrEqual(95);
    limit = suggested!;
    await shot('03-wizard-result.png');
    await press(app.page, 'result', 'Use This Setting');
    await app.page.waitForSelector('.app');
    expect(await app.page.$eval('.app input[type="range"]', (e) => Number((e as HTMLInputElement).value))).toBe(limit);

    // Sound alerts on, in the settings dialog: its save carries the calibrated limit into the file too.
    // The rows above the footer may still be growing (history, sponsor card) and move the link under the
    // pointer between scroll and click: press again until the dialog shows.
    await pressUntilShown(app.page, '.footer-actions ::-p-text(Settings)', '#settings-sound-alerts');
    await (await app.page.waitForSelector('#settings-sound-alerts'))!.click();
    await app.page.waitForSelector('#settings-sound-alerts[aria-pressed="true"]');
    await shot('04-settings-sound-on.png');
    await app.page.click('[role="dialog"] [aria-label]');
    await app.page.waitForFunction(() => !document.querySelector('#settings-title'));
    await waitFor('the saved settings', async () => {
      if (!existsSync(home.configFile)) return undefined;
      const c = JSON.parse(readFileSync(home.configFile, 'utf8')) as Record<string, unknown>;
      return c['sound_alerts'] === true && c['threshold'] === limit ? true : undefined;
    });
    await shot('05-main-idle.png');
  });

  it('2-4. a session: metering follows the audio, the loud part escalates the alert, the cooldown breathes, the summary scores', async () => {
    const t0 = await startSession(app.page);
    onTestFinished(async () => {
      const rec = await recorder(app.page);
      writeFileSync(join(SHOTS, 'first-session.json'), JSON.stringify({ t0, timeline, limit, ...rec }));
    });
    const at = (s: number) => t0 + s * 1000;

    await app.page.waitForFunction(() => document.querySelector('.timer')?.textContent === '00:06', WAIT);
    await shot('06-metering-normal.png');

    await app.page.waitForSelector('.app.alert-tier-1', { timeout: (timeline.loudFrom + 25) * 1000 });
    await app.page.waitForSelector('.app.alert-tier-3', WAIT);
    await sleep(800);
    await shot('07-alert-tier-3.png');

    // When the loud part ends the episode closes and the cooldown's breathing shows.
    await app.page.waitForFunction(
      () =>
        document.querySelector('.btn-stop') &&
        /Breathe (in|out)/.test(document.querySelector('.app')?.textContent ?? ''),
      { timeout: (timeline.end + 10) * 1000 },
    );
    await sleep(800);
    await shot('08-cooldown-breathing.png');
    await sleep(Math.max(0, at(timeline.silenceFrom + 5) - Date.now()));
    const rec = await recorder(app.page);

    // Level and zone follow the audio: speech in range, the loud part well above it, silence at the bottom.
    const normal = between(rec.samples, at(3), at(timeline.loudFrom - 0.5));
    // The first seconds of the loud part.
    const loud = between(rec.samples, at(timeline.loudFrom + 0.5), at(timeline.loudFrom + 5.5));
    const quiet = between(rec.samples, at(timeline.silenceFrom + 2), Date.now());
    expect(normal.length).toBeGreaterThan(50);
    expect(loud.length).toBeGreaterThan(25);
    expect(quiet.length).toBeGreaterThan(5);
    const normalLevel = median(normal.map((s) => s.level));
    const loudLevel = median(loud.map((s) => s.level));
    expect(normalLevel).toBeGreaterThan(5);
    expect(normalLevel).toBeLessThan(limit);
    expect(loudLevel).toBeGreaterThan(limit);
    expect(Math.max(...quiet.map((s) => s.level))).toBeLessThan(normalLevel);
    expect(normal.filter((s) => s.zone === 'TOO LOUD').length).toBeLessThan(normal.length / 10);
    expect(loud.filter((s) => s.zone === 'TOO LOUD').length).toBeGreaterThan(loud.length / 2);
    expect(quiet.at(-1)!.zone).toBe('SILENT');
    // The gauge's arc, the bar's lit segments and the waveform move with it.
    expect(new Set(normal.map((s) => s.arc)).size).toBeGreaterThan(10);
    expect(Math.max(...loud.map((s) => s.litBars))).toBeGreaterThan(Math.max(...quiet.map((s) => s.litBars)));
    expect(between(rec.waveUpdates, at(3), at(13)).length).toBeGreaterThan(100);
    // Shown, each level comes from the host as it is made.
    expect(median(between(await levelMessages(app.page), at(3), at(13)).map((m) => m.reads.length))).toBe(1);

    // Tiers 1 → 2 → 3 in that order, with the too-loud count up by the time the third shows.
    const firstTier = (n: number) => rec.samples.findIndex((s) => s.at >= t0 && s.appClass.includes(`alert-tier-${n}`));
    expect(firstTier(1)).toBeGreaterThan(-1);
    expect(firstTier(2)).toBeGreaterThan(firstTier(1));
    expect(firstTier(3)).toBeGreaterThan(firstTier(2));
    expect(rec.samples[firstTier(3)]!.tooLoud).toBeGreaterThanOrEqual(1);
    // The alert cue sounded as the episode began (sound alerts are on).
    expect(rec.tones.filter((t) => t.at >= at(timeline.loudFrom)).length).toBeGreaterThanOrEqual(1);

    await stopSession(app.page, '09-summary-first.png');
    expect(await storedRecords(app.page)).toMatchObject([{ threshold: limit }]);
  });

  it('keeps metering, alerting and counting time while the window is hidden in the tray', async () => {
    const clock = () =>
      app.page.$eval('.timer', (e) => {
        const [m, s] = (e.textContent ?? '').split(':').map(Number);
        return m! * 60 + s!;
      });
    const t0 = await startSession(app.page);
    const at = (s: number) => t0 + s * 1000;
    // Started again without a reset, the session counts on from the first one's seconds.
    const secondsAtStart = await clock();
    await sleep(Math.max(0, at(timeline.loudFrom - 6) - Date.now()));
    const before = await recorder(app.page);
    const tonesBefore = before.tones.length;
    const countBefore = before.samples.at(-1)!.tooLoud;

    const shown = await app.window();
    await closeWindow(app);
    await waitFor('the window hidden', async () => ((await app.geometry(shown.id)).viewable ? undefined : true));
    // Polled by a timer: a hidden page runs no animation frames.
    await app.page.waitForFunction(() => document.visibilityState === 'hidden', { polling: 100 });
    const hiddenAt = Date.now();
    // Through the loud part and into the silence, in the tray.
    await sleep(Math.max(0, at(timeline.silenceFrom + 2) - Date.now()));
    const rec = await recorder(app.page);
    const hidden = rec.samples.filter((s) => s.hidden && s.at >= hiddenAt);

    // Measured against the app's own session clock, which its one-second tick counts, never the wall clock.
    const clockAt = (s: ViewSample) => {
      const [m, sec] = s.timer.split(':').map(Number);
      return m! * 60 + sec!;
    };
    const counted = clockAt(hidden.at(-1)!) - clockAt(hidden[0]!);
    // The session clock counted on in the tray, through the loud part and into the silence.
    expect(counted).toBeGreaterThanOrEqual(5);
    // The page's timers kept their pace: about ten samples per counted second, not the one of a throttled page.
    const samplesPerSecond = hidden.length / counted;
    // Levels kept coming without display frames, in the hidden window's batches (every 100 to 250 ms): neither
    // the trickle of a throttled timer nor levels one by one. Nobody sees the meters, so they draw nothing.
    const during = <T extends { at: number; hidden: boolean }>(xs: T[]) =>
      xs.filter((u) => u.hidden && u.at >= hidden[0]!.at && u.at <= hidden.at(-1)!.at);
    const batches = during(await levelMessages(app.page));
    const batchesPerSecond = batches.length / counted;
    const readsPerBatch = median(batches.map((b) => b.reads.length));
    writeFileSync(
      join(SHOTS, 'hidden.json'),
      JSON.stringify({
        counted,
        samplesPerSecond,
        batchesPerSecond,
        readsPerBatch,
        tones: rec.tones.slice(tonesBefore),
      }),
    );
    expect(samplesPerSecond).toBeGreaterThan(4);
    expect(batchesPerSecond).toBeGreaterThan(2);
    expect(batchesPerSecond).toBeLessThan(12);
    expect(readsPerBatch).toBeGreaterThanOrEqual(6);
    expect(during(rec.waveUpdates)).toHaveLength(0);
    // The alert went up and was counted, and its cue played, all while hidden.
    expect(Math.max(...hidden.map((s) => s.tooLoud))).toBeGreaterThan(countBefore);
    expect(hidden.some((s) => s.appClass.includes('alert-tier-3'))).toBe(true);
    expect(rec.tones.slice(tonesBefore).some((t) => t.hidden)).toBe(true);

    await chooseFromTray(display, 'Open');
    await app.windowWhere('the window shown again', (g) => g.viewable && isNormal(g));
    await app.page.waitForFunction(() => document.visibilityState === 'visible', { polling: 100 });
    // Shown again, the clock goes on from where the tray left it, past the seconds counted before it.
    expect(await clock()).toBeGreaterThanOrEqual(clockAt(hidden.at(-1)!));
    expect(clockAt(hidden[0]!)).toBeGreaterThan(secondsAtStart);
    await sleep(500);
    await shot('10-shown-again-after-tray.png');

    await stopSession(app.page, '11-summary-second.png');
    expect((await storedRecords(app.page)).length).toBe(2);
    await app.page.waitForSelector('.app ::-p-text(2 sessions)');
    await sleep(300);
    await shot('12-history-panel.png');
  });

  it('5. Escape shows the mini bar at the corner, a click brings the window back; tray "Quit" exits 0', async () => {
    await app.page.keyboard.press('Escape');
    await waitForBar(app);
    const bar = await app.windowWhere(
      'the bar in the top-right corner',
      (g) => isBar(g) && g.x === 1920 - 296 && g.y === 16,
    );
    expect(bar.above).toBe(true);
    // The sponsor row slides in a second after the bar; the host paints both, the page draws nothing.
    const withRow = await app.windowWhere('the bar with its row', (g) => isBar(g) && g.height === 84);
    await sleep(400);
    writePng(join(SHOTS, '13-mini-bar.png'), readScreen(display.framebuffer!, withRow.x, withRow.y, 280, 84));

    await clickBar(app, 'bar');
    await app.page.waitForSelector('.app');
    // Leaving ends with the window centred on the 1920 × 1080 screen, after the restore's steps.
    await app.windowWhere('the normal window', (g) => isNormal(g) && g.x === 750 && g.y === 230);

    // A place of the user's own, which the next start must come back to.
    const w = await app.window();
    await display.x('xdotool', 'windowmove', '--sync', w.id, '300', '200');
    moved = await app.windowWhere('the moved window', (g) => isNormal(g) && g.x !== w.x);
    await waitFor('the place stored', async () => {
      const c = JSON.parse(readFileSync(home.configFile, 'utf8')) as Record<string, unknown>;
      return c['window_x'] === moved.x && c['window_y'] === moved.y ? true : undefined;
    });

    await chooseFromTray(display, 'Quit');
    expect(await exitStatus(app)).toBe(0);
  });

  it('6. a restart keeps the settings, the history and the place, and greets with the wizard again', async () => {
    await launch();
    await app.page.waitForSelector('[data-step="intro"]', WAIT);
    const g = await app.windowWhere('the remembered place', (v) => isNormal(v) && v.x === moved.x && v.y === moved.y);
    expect(g.above).toBe(true);
    const c = JSON.parse(readFileSync(home.configFile, 'utf8')) as Record<string, unknown>;
    expect(c).toMatchObject({ threshold: limit, sound_alerts: true, window_x: moved.x, window_y: moved.y });
    await shot('14-restart-wizard.png');

    await press(app.page, 'intro', 'Skip Setup');
    await app.page.waitForSelector('.app');
    await app.page.waitForSelector('.app ::-p-text(2 sessions)');
    expect(await app.page.$eval('.app input[type="range"]', (e) => Number((e as HTMLInputElement).value))).toBe(limit);
    expect((await storedRecords(app.page)).length).toBe(2);
    await sleep(300);
    await shot('15-restart-main-view.png');
    expect(await app.quit()).toBe(0);
  });
});
