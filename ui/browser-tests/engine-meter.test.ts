// The real level meter and store in headless Chromium, fed by a fake microphone playing WAV files.
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildHarness, launchChromium, serve, type TestBrowser } from './chromium';
import { makeAudioFixtures, type AudioFixtures } from './fixtures';
import type { StateSnapshot } from './harness/harness';

// Generous: a loaded two-core machine may take many seconds for what normally takes one.
const WAIT = { timeout: 60_000, polling: 100 } as const;

let fixtureDir: string;
let fixtures: AudioFixtures;
let server: { url: string; close: () => Promise<void> };

beforeAll(async () => {
  fixtureDir = mkdtempSync(join(tmpdir(), 'murmelo-audio-'));
  fixtures = makeAudioFixtures(fixtureDir);
  server = await serve(await buildHarness());
});
afterAll(async () => {
  await server?.close();
  if (fixtureDir) rmSync(fixtureDir, { recursive: true, force: true });
});

const state = (page: Page): Promise<StateSnapshot> => page.evaluate(() => window.engine.state());
const start = (page: Page, deviceId: string) => page.evaluate((id) => window.engine.start(id), deviceId);
const updates = (page: Page): Promise<number> => page.evaluate(() => window.engine.updates);
const sessionSecondsReach = (page: Page, n: number) =>
  page.waitForFunction((n) => window.engine.state().sessionSeconds >= n, WAIT, n);

/** The mean level over session seconds [from, to), timed by the meter's own tick. */
async function meanLevel(page: Page, from: number, to: number): Promise<number> {
  await sessionSecondsReach(page, from);
  await page.evaluate(() => window.engine.clearLevels());
  await sessionSecondsReach(page, to);
  const levels = await page.evaluate(() => window.engine.levels.slice());
  expect(levels.length).toBeGreaterThan(0);
  return levels.reduce((a, b) => a + b, 0) / levels.length;
}

/** One browser for a describe block: the fake microphone's file is fixed at launch. */
function withBrowser(options: () => Parameters<typeof launchChromium>[1]): { page: () => Page } {
  let b: TestBrowser | undefined;
  beforeAll(async () => {
    b = await launchChromium(server.url, options());
  });
  afterAll(async () => {
    await b?.close();
  });
  return { page: () => b!.page };
}

/** Runs `fn` with a browser of its own and closes it afterwards, even on failure. */
async function withOwnBrowser<T>(
  options: Parameters<typeof launchChromium>[1],
  fn: (page: Page) => Promise<T>,
): Promise<T> {
  const b = await launchChromium(server.url, options);
  try {
    return await fn(b.page);
  } finally {
    await b.close();
  }
}

// Without the fake device Chromium looks for real ones; only a machine without sound hardware
// (a CI machine) has none for certain.
const noSoundHardware = !existsSync('/dev/snd');

describe('a microphone that cannot be opened', () => {
  const cases = [
    ['an unknown device id', { wav: () => fixtures.silence }, 'no-such-microphone', 'OverconstrainedError'],
    ['a refused permission', { wav: () => fixtures.silence, grantMicrophone: false }, 'default', 'NotAllowedError'],
    ...(noSoundHardware ? ([['no capture device at all', {}, 'default', 'NotFoundError']] as const) : []),
  ] as const;
  it.each(cases)('%s: start fails with the platform error, store untouched', async (_, setup, id, error) => {
    const wav = 'wav' in setup ? setup.wav() : undefined;
    const grantMicrophone = 'grantMicrophone' in setup ? setup.grantMicrophone : true;
    await withOwnBrowser({ wav, grantMicrophone }, async (page) => {
      const before = await state(page);
      expect(await start(page, id)).toMatchObject({ ok: false, name: error });
      expect(await state(page)).toEqual(before);
      expect(await updates(page)).toBe(0);
    });
  });
});

describe('silence', () => {
  const mic = withBrowser(() => ({ wav: fixtures.silence }));

  it('meters level 0 in zone SILENT', async () => {
    const page = mic.page();
    expect(await start(page, 'default')).toEqual({ ok: true });
    // A full history of frames and a tick: long enough for any signal to show.
    await page.waitForFunction(
      () => window.engine.levels.length >= 120 && window.engine.state().sessionSeconds >= 1,
      WAIT,
    );
    const s = await state(page);
    expect(await page.evaluate(() => Math.max(...window.engine.levels))).toBe(0);
    expect([s.isActive, s.level, s.zoneName, s.peakLevel]).toEqual([true, 0, 'SILENT', 0]);
    expect(s.zoneTime.SILENT).toBe(s.sessionSeconds);
    await page.evaluate(() => window.engine.stop());
  });
});

describe('speech at three volumes', () => {
  it('gives levels that rise strictly with 10 and 20 dB more', async () => {
    const means: number[] = [];
    for (const wav of [fixtures.speech, fixtures.speech10, fixtures.speech20]) {
      // One browser at a time keeps a small machine free for the one that is measuring.
      const mean = await withOwnBrowser({ wav }, async (page) => {
        expect(await start(page, 'default')).toEqual({ ok: true });
        // Skip two seconds while the capture settles, then average one loop of the file (8 s).
        return meanLevel(page, 2, 10);
      });
      means.push(mean);
    }
    expect(means[0]).toBeGreaterThan(0);
    expect(means[1]).toBeGreaterThan(means[0]);
    expect(means[2]).toBeGreaterThan(means[1]);
  });
});

describe('a loud voice', () => {
  const mic = withBrowser(() => ({ wav: fixtures.loud }));

  it('escalates through tiers 1, 2 and 3 of one episode, with the alert cue', async () => {
    const page = mic.page();
    // Well under the file's steady level (about 76), so its swells never let the average drop below.
    await page.evaluate(() => {
      window.engine.setThreshold(50);
      window.engine.setSoundAlerts(true);
    });
    expect(await start(page, 'default')).toEqual({ ok: true });
    await page.waitForFunction(() => window.engine.state().alertTier === 3, WAIT);
    const s = await state(page);
    expect(await page.evaluate(() => window.engine.tiers.slice())).toEqual([1, 2, 3]);
    expect([s.tooLoudCount, s.effectiveTier, s.isCoolingDown]).toEqual([1, 3, false]);
    expect(s.tooLoudSince).toBeGreaterThan(0);
    expect(await page.evaluate(() => window.engine.toneContextState())).not.toBe('none');
  });

  it('pause holds level 0 and the clock; resume meters again; stop releases the microphone', async () => {
    const page = mic.page();
    await page.evaluate(() => window.engine.pause());
    const paused = await state(page);
    expect([paused.isActive, paused.isPaused, paused.level, paused.zoneName, paused.history.at(-1)]).toEqual([
      true,
      true,
      0,
      'SILENT',
      0,
    ]);
    // Nothing may arrive while paused: give frames and ticks ample chance to show up.
    const updatesPaused = await updates(page);
    await new Promise((r) => setTimeout(r, 2500));
    expect(await updates(page)).toBe(updatesPaused);
    expect((await state(page)).sessionSeconds).toBe(paused.sessionSeconds);

    await page.evaluate(() => window.engine.resume());
    expect((await state(page)).isPaused).toBe(false);
    await page.waitForFunction(
      (n) => window.engine.state().sessionSeconds > n && window.engine.state().level > 0,
      WAIT,
      paused.sessionSeconds,
    );

    const before = await state(page);
    await page.evaluate(() => window.engine.stop());
    const stopped = await state(page);
    expect(stopped).toMatchObject({ isActive: false, isPaused: false, level: 0, zoneName: 'SILENT' });
    expect(stopped.history.at(-1)).toBe(0);
    expect(await page.evaluate(() => window.engine.capturesEnded())).toBe(true);
    const afterStop = await updates(page);
    await new Promise((r) => setTimeout(r, 1500));
    expect(await updates(page)).toBe(afterStop);
    const end = await state(page);
    // Counters stay for the summary; the clock had at most the tick that raced the stop.
    expect(end.sessionSeconds - before.sessionSeconds).toBeLessThanOrEqual(1);
    expect([end.tooLoudCount, end.peakLevel]).toEqual([stopped.tooLoudCount, stopped.peakLevel]);
  });
});

describe('a display faster than 60 Hz', () => {
  const mic = withBrowser(() => ({ wav: fixtures.silenceThenLoud }));

  it('still gives 60 levels a second, and a loud step needs about 15 of them to raise tier 1', async () => {
    const page = mic.page();
    await page.evaluate(() => {
      window.engine.driveFrames(144);
      // Under half the step's steady level (about 76): the 30-level average passes it after about 15 levels
      // (14, plus the smoother's rise).
      window.engine.setThreshold(35);
    });
    expect(await start(page, 'default')).toEqual({ ok: true });
    // Wait out the first pass of the file (its start may be lost to the capture opening), then measure
    // from the silence of the next.
    await page.waitForFunction(() => window.engine.state().alertTier >= 1, WAIT);
    await page.waitForFunction(() => window.engine.state().level === 0, WAIT);
    await page.evaluate(() => window.engine.clearLevels());
    await page.waitForFunction(() => window.engine.tiers.includes(1), WAIT);
    const { levels, tiers, tierAtLevel } = await page.evaluate(() => ({
      levels: window.engine.levels.slice(),
      tiers: window.engine.tiers.slice(),
      tierAtLevel: window.engine.tierAtLevel.slice(),
    }));
    const onset = levels.findIndex((l) => l > 0);
    const levelsToTier1 = tierAtLevel[tiers.indexOf(1)] - onset;
    const seconds = (await state(page)).sessionSeconds;
    await sessionSecondsReach(page, seconds + 3);
    const rates = await page.evaluate(() => window.engine.rates());
    console.log(
      `driven at ${rates.frames.toFixed(0)} frames/s: ${rates.levels.toFixed(1)} levels/s; tier 1 after ${levelsToTier1} levels`,
    );
    // The frames must really have come faster than 60 Hz for the test to mean anything.
    expect(rates.frames).toBeGreaterThan(100);
    expect(rates.levels).toBeGreaterThanOrEqual(57);
    expect(rates.levels).toBeLessThanOrEqual(63);
    expect(levelsToTier1).toBeGreaterThanOrEqual(12);
    expect(levelsToTier1).toBeLessThanOrEqual(20);
  });
});
