// The real app listening through a real sound server (PulseAudio of the test's own) to virtual microphones
// the test speaks into: the same road as on a user's desktop, with no fake capture device in Chromium.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP, App, Display, Home, leaveWizard, pressUntilShown, sleep, waitFor } from './harness';
import { SoundServer } from './soundServer';
import { makeSpeechFixtures, STEP_GAINS, STEP_SECONDS, type SpeechFixtures } from './speechFixtures';

const WAIT = { timeout: 60_000 } as const;
const SHOTS = resolve(__dirname, '../../test-output/sound');
// Another build may be measured the same way (its medians are printed): MURMELO_APP=path/to/murmelo.
const EXE = process.env.MURMELO_APP ?? APP;
// Installed everywhere but beside PipeWire's PulseAudio service, which it would fight (scripts/install-deps.sh).
const withServer = describe.skipIf(!existsSync('/usr/bin/pulseaudio'));

let workDir: string;
let speech: SpeechFixtures;
let display: Display;

beforeAll(async () => {
  workDir = mkdtempSync(join(tmpdir(), 'murmelo-sound-'));
  speech = makeSpeechFixtures(join(workDir, 'speech'));
  display = await Display.start();
  mkdirSync(SHOTS, { recursive: true });
});
afterAll(async () => {
  await display?.stop();
  if (workDir) rmSync(workDir, { recursive: true, force: true });
});

/** A fresh home with its own sound server, and the app started against it; `stop` ends all three. */
class Setup {
  readonly home = new Home();
  server!: SoundServer;
  app!: App;

  async start(outputRate?: number): Promise<this> {
    this.server = await SoundServer.start(this.home, outputRate);
    return this;
  }

  async launch(): Promise<App> {
    this.app = await App.start(display, this.home, this.server.appEnv, EXE);
    await installLevelRecorder(this.app.page);
    return this.app;
  }

  async stop(): Promise<void> {
    await this.app?.kill();
    await this.server?.stop();
    this.home.remove();
  }
}

/** Records the gauge's level every 50 ms with the wall-clock time, from inside the document. */
async function installLevelRecorder(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { __levels: [number, number][] };
    w.__levels = [];
    setInterval(() => {
      const text = document.querySelector('.app [class*="_levelText_"]')?.textContent;
      if (document.querySelector('.btn-stop') && text) w.__levels.push([Date.now(), Number(text)]);
    }, 50);
  });
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] ?? NaN;

/** The median level the gauge showed between `from` and `to` (wall-clock milliseconds). */
async function medianLevel(page: Page, from: number, to: number): Promise<number> {
  const samples = await page.evaluate(() => (window as unknown as { __levels: [number, number][] }).__levels);
  const xs = samples.filter(([at]) => at >= from && at < to).map(([, level]) => level);
  expect(xs.length).toBeGreaterThan(0);
  return median(xs);
}

/** Start, skip the warm-up, and wait until the capture runs. */
async function startSession(page: Page): Promise<void> {
  await pressUntilShown(page, '.btn-start', '.warmup-section', WAIT.timeout);
  const skip = await page.waitForSelector('.warmup-section ::-p-text(Skip)');
  await skip!.click();
  await page.waitForSelector('.btn-stop', WAIT);
}

async function stopSession(page: Page): Promise<void> {
  await page.click('.btn-stop');
  await page.waitForSelector('.btn-start', WAIT);
  // The summary opens with the stop, for a session that counted a second.
  if (await page.$('#summary-title')) await (await page.waitForSelector('::-p-text(Done)', WAIT))!.click();
  await page.waitForFunction(() => !document.querySelector('#summary-title'), WAIT);
}

/** The median level of a session metering `seconds` of whatever is being played. */
async function meterFor(page: Page, seconds: number): Promise<number> {
  await startSession(page);
  const from = Date.now() + 1000;
  await sleep(seconds * 1000);
  const level = await medianLevel(page, from, Date.now());
  await stopSession(page);
  return level;
}

async function press(page: Page, step: string, label: string): Promise<void> {
  const button = await page.waitForSelector(`[data-step="${step}"] ::-p-text(${label})`, WAIT);
  await button!.click();
}

const selectorLabels = (page: Page) =>
  page.$$eval('#mic-select option', (os) => os.map((o) => [o.value, o.textContent ?? ''] as [string, string]));

async function chooseMicrophone(page: Page, description: string): Promise<string> {
  const options = await waitFor(`"${description}" in the selector`, async () => {
    const list = await selectorLabels(page);
    return list.some(([, label]) => label === description) ? list : undefined;
  });
  const id = options.find(([, label]) => label === description)![0];
  await page.select('#mic-select', id);
  return id;
}

withServer('a voice at four gains, 10 dB apart', () => {
  const setup = new Setup();
  beforeAll(async () => {
    await setup.start();
    await setup.server.addMicrophone('desk', 'Desk Microphone');
    await setup.server.setDefaultMicrophone('desk');
    await setup.launch();
  });
  afterAll(() => setup.stop());

  it('makes the calibration wizard suggest a higher limit for a raised voice than for a quiet one', async () => {
    const { page } = setup.app;
    const listen = async (wav: string, start: () => Promise<void>) => {
      const voice = await setup.server.play('desk', wav, { loop: true });
      try {
        await start();
        await page.waitForSelector('[data-step="listening"]', WAIT);
        await page.waitForSelector('[data-step="result"]', WAIT);
      } finally {
        voice.stop();
      }
      return page.$$eval('[class*="_resultValue_"]', (els) => Number(els[1].textContent));
    };
    await press(page, 'intro', 'Next');
    await press(page, 'how', 'Next');
    const quiet = await listen(speech.atGain[-30], () => press(page, 'breathe', 'Skip'));
    const loud = await listen(speech.shout, () => press(page, 'result', 'Redo'));
    console.log(`wizard's suggested limit: ${quiet} for the voice at -30 dB, ${loud} for the raised voice`);
    expect(loud).toBeGreaterThan(quiet);
    await press(page, 'result', 'Set Manually');
    await page.waitForSelector('.app', WAIT);
  });

  it('gives medians that rise by at least 5 with each 10 dB step', async () => {
    const { page } = setup.app;
    await startSession(page);
    const voice = await setup.server.play('desk', speech.stepped);
    const t0 = Date.now();
    await voice.ended;
    const medians: number[] = [];
    for (let i = 0; i < STEP_GAINS.length; i++) {
      // Each step after its first second, the time the meter's smoothing and the server's buffers take.
      const from = t0 + (i * STEP_SECONDS + 1) * 1000;
      medians.push(await medianLevel(page, from, t0 + (i + 1) * STEP_SECONDS * 1000));
    }
    console.log(`medians at ${STEP_GAINS.join(', ')} dB: ${medians.join(', ')}`);
    for (let i = 1; i < medians.length; i++) expect(medians[i] - medians[i - 1]).toBeGreaterThanOrEqual(5);
    await stopSession(page);
  });
});

withServer('microphones by name', () => {
  const setup = new Setup();
  let headsetId: string;
  beforeAll(async () => {
    await setup.start();
    await setup.server.addMicrophone('desk', 'Desk Microphone');
    await setup.server.addMicrophone('headset', 'Headset Microphone');
    await setup.server.setDefaultMicrophone('desk');
    await setup.server.play('desk', speech.atGain[-30], { loop: true });
    await setup.server.play('headset', speech.atGain[0], { loop: true });
    await setup.launch();
    await leaveWizard(setup.app);
  });
  afterAll(() => setup.stop());

  it('lists the sources by their descriptions, and the chosen one is the one metered', async () => {
    const { page } = setup.app;
    headsetId = await chooseMicrophone(page, 'Headset Microphone');
    const labels = (await selectorLabels(page)).map(([, label]) => label);
    expect(labels).toEqual(expect.arrayContaining(['Desk Microphone', 'Headset Microphone']));
    await page.screenshot({ path: join(SHOTS, 'selector.png') });
    const headset = await meterFor(page, 4);
    await chooseMicrophone(page, 'Desk Microphone');
    const desk = await meterFor(page, 4);
    console.log(`median level: ${headset} from the headset (0 dB), ${desk} from the desk microphone (-30 dB)`);
    expect(headset - desk).toBeGreaterThanOrEqual(15);
  });

  it('saves the choice and meters it at the next start', async () => {
    await chooseMicrophone(setup.app.page, 'Headset Microphone');
    await waitFor('the saved choice', async () =>
      JSON.parse(readFileSync(setup.home.configFile, 'utf8')).selected_mic === headsetId ? true : undefined,
    );
    await setup.app.quit();
    const app = await setup.launch();
    await leaveWizard(app);
    // The web engine gives the device a new id at every start: the choice is found again by its name.
    const shown = await waitFor('the saved microphone chosen', async () => {
      const chosen = await app.page.$eval(
        '#mic-select',
        (s) => (s as HTMLSelectElement).selectedOptions[0]?.textContent,
      );
      return chosen === 'Headset Microphone' ? chosen : undefined;
    });
    expect(shown).toBe('Headset Microphone');
    // Louder than the desk microphone could ever read.
    expect(await meterFor(app.page, 4)).toBeGreaterThanOrEqual(25);
  });

  it('lists a microphone plugged in while the app runs, without a restart', async () => {
    await setup.server.addMicrophone('usb', 'USB Microphone');
    await chooseMicrophone(setup.app.page, 'USB Microphone');
  });

  it('shows the error line when the saved microphone is gone at the next start, and another can be chosen', async () => {
    await chooseMicrophone(setup.app.page, 'USB Microphone');
    await setup.app.quit();
    await setup.server.removeMicrophone('usb');
    const app = await setup.launch();
    await leaveWizard(app);
    await pressUntilShown(app.page, '.btn-start', '.warmup-section', WAIT.timeout);
    await (await app.page.waitForSelector('.warmup-section ::-p-text(Skip)'))!.click();
    const line = await app.page.waitForSelector('.app .error', WAIT);
    expect(await line!.evaluate((e) => e.textContent)).toBe('Microphone access denied. Please allow mic permissions.');
    expect(await app.page.$('.btn-stop')).toBeNull();
    await chooseMicrophone(app.page, 'Desk Microphone');
    await startSession(app.page);
    expect(await app.page.$('.app .error')).toBeNull();
    await stopSession(app.page);
  });
});

withServer('a microphone unplugged during a session', () => {
  const setup = new Setup();
  beforeAll(async () => {
    await setup.start();
    await setup.server.addMicrophone('desk', 'Desk Microphone');
    await setup.server.addMicrophone('laptop', 'Laptop Microphone');
    await setup.server.setDefaultMicrophone('laptop');
    await setup.server.play('desk', speech.atGain[-10], { loop: true });
    await setup.launch();
    await leaveWizard(setup.app);
  });
  afterAll(() => setup.stop());

  // The system's default input is left to the system: the sound server moves its stream to the next one.
  it('ends the session as Stop does, keeps its record, and says the chosen microphone was disconnected', async () => {
    const { page } = setup.app;
    await chooseMicrophone(page, 'Desk Microphone');
    await startSession(page);
    await page.waitForFunction(() => (document.querySelector('.timer')?.textContent ?? '00:00') >= '00:03', WAIT);
    await setup.server.removeMicrophone('desk');
    const line = await page.waitForSelector('.app .error', WAIT);
    expect(await line!.evaluate((e) => e.textContent)).toBe(
      'The microphone was disconnected, so the session has ended.',
    );
    await page.waitForSelector('#summary-title', WAIT);
    expect(await page.$('.btn-stop')).toBeNull();
    await sleep(500); // the summary's entrance
    await page.screenshot({ path: join(SHOTS, 'disconnected-summary.png') });
    const done = await page.waitForSelector('::-p-text(Done)', WAIT);
    await done!.click();
    await page.waitForFunction(() => !document.querySelector('#summary-title'), WAIT);
    const records = await page.evaluate(
      () => JSON.parse(localStorage.getItem('murmelo_session_history') ?? '[]') as { durationSeconds: number }[],
    );
    expect(records).toHaveLength(1);
    expect(records[0].durationSeconds).toBeGreaterThanOrEqual(3);
    await page.screenshot({ path: join(SHOTS, 'disconnected.png') });
  });
});

withServer('sources at 44.1 and 48 kHz', () => {
  const results: Record<string, number> = {};
  it.each([44100, 48000])('read the same voice alike with the audio context at %i Hz', async (outputRate) => {
    const setup = await new Setup().start(outputRate);
    try {
      await setup.server.addMicrophone('mic44', 'Microphone 44.1 kHz', { rate: 44100 });
      await setup.server.addMicrophone('mic48', 'Microphone 48 kHz', { rate: 48000 });
      await setup.server.play('mic44', speech.atGain[-10], { loop: true });
      await setup.server.play('mic48', speech.atGain[-10], { loop: true });
      const app = await setup.launch();
      await leaveWizard(app);
      const rates = await app.page.evaluate(() => {
        const seen: number[] = [];
        const Context = window.AudioContext;
        window.AudioContext = class extends Context {
          constructor(options?: AudioContextOptions) {
            super(options);
            seen.push(this.sampleRate);
          }
        };
        return ((window as unknown as { __rates: number[] }).__rates = seen);
      });
      expect(rates).toEqual([]);
      await chooseMicrophone(app.page, 'Microphone 44.1 kHz');
      // A whole pass of the recording after the first second, so both medians cover the same words.
      const at44 = await meterFor(app.page, STEP_SECONDS + 1);
      await chooseMicrophone(app.page, 'Microphone 48 kHz');
      const at48 = await meterFor(app.page, STEP_SECONDS + 1);
      const contextRates = await app.page.evaluate(() => (window as unknown as { __rates: number[] }).__rates);
      console.log(
        `audio context at ${contextRates.join(', ')} Hz: median ${at44} from the 44.1 kHz source, ${at48} from the 48 kHz one`,
      );
      expect(contextRates).toEqual([outputRate, outputRate]);
      expect(Math.abs(at44 - at48)).toBeLessThanOrEqual(2);
      results[outputRate] = (at44 + at48) / 2;
    } finally {
      await setup.stop();
    }
  });

  it('and alike whichever rate the audio context runs at', () => {
    expect(Object.keys(results)).toHaveLength(2);
    expect(Math.abs(results[44100] - results[48000])).toBeLessThanOrEqual(2);
  });
});
