// The real capture session and store in headless Chromium, fed by a stand-in host that streams recordings'
// own levels (as the host's reference tool computes them) at the host's pace.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildHarness, launchChromium, serve, type TestBrowser } from './chromium';
import { makeAudioFixtures, type AudioFixtures } from './fixtures';
import type { StateSnapshot } from './harness/harness';
import { installPageHost, wavLevels, type PageHostOptions } from './pageHost';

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
const hostCalls = (page: Page): Promise<string[]> =>
  page.evaluate(() => (window as unknown as { __hostCalls: { name: string }[] }).__hostCalls.map((c) => c.name));

/** One browser for a describe block, its host streaming the levels of `wav`. */
function withBrowser(wav: () => string, sources: PageHostOptions['sources'] = []): { page: () => Page } {
  let b: TestBrowser | undefined;
  beforeAll(async () => {
    const levels = wavLevels(wav());
    b = await launchChromium(server.url, (page) => installPageHost(page, { config: {}, levels, sources }));
  });
  afterAll(async () => {
    await b?.close();
  });
  return { page: () => b!.page };
}

describe('a microphone that cannot be opened', () => {
  const mic = withBrowser(() => fixtures.silence, [{ id: 'desk', label: 'Desk', default: true }]);

  it('fails the start with the reason, the store untouched', async () => {
    const page = mic.page();
    const before = await state(page);
    expect(await start(page, 'no-such-microphone')).toMatchObject({
      ok: false,
      name: 'CaptureError',
      reason: 'not_found',
    });
    expect(await state(page)).toEqual(before);
    expect(await updates(page)).toBe(0);
  });
});

describe('silence', () => {
  const mic = withBrowser(() => fixtures.silence);

  it('meters level 0 in zone SILENT', async () => {
    const page = mic.page();
    expect(await start(page, 'default')).toEqual({ ok: true });
    // A full history of levels and a tick: long enough for any signal to show.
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

describe('a loud voice', () => {
  const mic = withBrowser(() => fixtures.loud);

  it('escalates through tiers 1, 2 and 3 of one episode, with the alert cue', async () => {
    const page = mic.page();
    // Well under the file's steady level, so its swells never let the average drop below.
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
    expect((await hostCalls(page)).at(-1)).toBe('capture_pause');

    await page.evaluate(() => window.engine.resume());
    expect((await state(page)).isPaused).toBe(false);
    await page.waitForFunction(
      (n) => window.engine.state().sessionSeconds > n && window.engine.state().level > 0,
      WAIT,
      paused.sessionSeconds,
    );

    await page.evaluate(() => window.engine.stop());
    const stopped = await state(page);
    expect(stopped).toMatchObject({ isActive: false, isPaused: false, level: 0, zoneName: 'SILENT' });
    expect(stopped.history.at(-1)).toBe(0);
    expect((await hostCalls(page)).at(-1)).toBe('capture_stop');
  });
});

describe('a loud step after silence', () => {
  const mic = withBrowser(() => fixtures.silenceThenLoud);

  it('raises tier 1 about 15 levels after the voice starts', async () => {
    const page = mic.page();
    // Under half the step's steady level: the 30-level average passes it after about 15 levels (14, plus
    // the smoother's rise).
    await page.evaluate(() => window.engine.setThreshold(35));
    expect(await start(page, 'default')).toEqual({ ok: true });
    await page.waitForFunction(() => window.engine.tiers.includes(1), WAIT);
    const { levels, tiers, tierAtLevel } = await page.evaluate(() => ({
      levels: window.engine.levels.slice(),
      tiers: window.engine.tiers.slice(),
      tierAtLevel: window.engine.tierAtLevel.slice(),
    }));
    const onset = levels.findIndex((l) => l > 0);
    const levelsToTier1 = tierAtLevel[tiers.indexOf(1)] - onset;
    console.log(`tier 1 after ${levelsToTier1} levels`);
    expect(levelsToTier1).toBeGreaterThanOrEqual(12);
    expect(levelsToTier1).toBeLessThanOrEqual(20);
  });
});
