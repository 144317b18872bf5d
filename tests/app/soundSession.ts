// What the tests of the real app against a real sound server share: the file's recordings and display, a
// home with its own server, the app started against it, and the steps of a session as a user takes them.
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Page } from 'puppeteer-core';
import { afterAll, beforeAll } from 'vitest';
import { APP, App, Display, Home, leaveWizard, pressUntilShown, waitFor } from './harness';
import { SoundServer, type ServerKind } from './soundServer';
import { makeSpeechFixtures, type SpeechFixtures } from './speechFixtures';

export const WAIT = { timeout: 60_000 } as const;

export interface SoundFixtures {
  /** The file's own folder, removed after it. */
  workDir: string;
  /** The recordings the virtual microphones play. */
  speech: SpeechFixtures;
  /** With a tray, so that a closed window hides there and meters on. */
  display: Display;
  /** test-output/`name`: where the file's screenshots go. */
  shots: string;
}

/** Sets up what a sound-server file opens with before its first test, and ends it after its last. */
export function useSoundFixtures(name: string, display: { framebuffer?: boolean } = {}): SoundFixtures {
  const fx = { shots: resolve(__dirname, '../../test-output', name) } as SoundFixtures;
  beforeAll(async () => {
    fx.workDir = mkdtempSync(join(tmpdir(), `murmelo-${name}-`));
    fx.speech = makeSpeechFixtures(join(fx.workDir, 'speech'));
    fx.display = await Display.start({ tray: true, ...display });
    mkdirSync(fx.shots, { recursive: true });
  });
  afterAll(async () => {
    await fx.display?.stop();
    if (fx.workDir) rmSync(fx.workDir, { recursive: true, force: true });
  });
  return fx;
}

/**
 * For a describe block: a server of its own whose one microphone, the default, hears speech at full gain
 * without pause, and the app past its wizard on it; all ended after the block.
 */
export function useOneMicrophone(
  kind: ServerKind,
  fx: SoundFixtures,
  mic = { name: 'headset', description: 'Headset Microphone' },
): Setup {
  const setup = new Setup(kind, () => fx.display);
  beforeAll(async () => {
    await setup.start();
    await setup.server.addMicrophone(mic.name, mic.description);
    await setup.server.setDefaultMicrophone(mic.name);
    await setup.server.play(mic.name, fx.speech.atGain[0], { loop: true });
    await setup.launch();
    await leaveWizard(setup.app);
  });
  afterAll(() => setup.stop());
  return setup;
}

/** A fresh home with its own sound server, and the app started against it; `stop` ends all three. */
export class Setup {
  readonly home = new Home();
  server!: SoundServer;
  app!: App;

  /** `display` answers the display the file started (after its first hook has run). */
  constructor(
    readonly kind: ServerKind,
    private readonly display: () => Display,
    private readonly exe = APP,
  ) {}

  async start(): Promise<this> {
    this.server = await SoundServer.start(this.home, this.kind);
    return this;
  }

  async launch(): Promise<App> {
    this.app = await App.start(this.display(), this.home, this.server.appEnv, this.exe);
    await installLevelRecorder(this.app.page);
    return this.app;
  }

  async stop(): Promise<void> {
    await this.app?.kill();
    await this.server?.stop();
    this.home.remove();
  }
}

/** Records the gauge's level 60 times a second with the wall-clock time, from inside the document. */
export async function installLevelRecorder(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { __levels: [number, number][] };
    w.__levels = [];
    setInterval(() => {
      const text = document.querySelector('.app [class*="_levelText_"]')?.textContent;
      if (document.querySelector('.btn-stop') && text) w.__levels.push([Date.now(), Number(text)]);
    }, 1000 / 60);
  });
}

/** Start, skip the warm-up, and wait until the capture runs. */
export async function startSession(page: Page): Promise<void> {
  await pressUntilShown(page, '.btn-start', '.warmup-section', WAIT.timeout);
  await clickWhenSettled(page, '.warmup-section ::-p-text(Skip)');
  await page.waitForSelector('.btn-stop', WAIT);
}

/**
 * Clicks `selector` once it stands still: the idle view's rows leave as the warm-up comes, and a click
 * aimed while they go lands on whatever moved under it (the Mini Mode button, say).
 */
export async function clickWhenSettled(page: Page, selector: string): Promise<void> {
  const element = await page.waitForSelector(selector, WAIT);
  await element!.scrollIntoView();
  let last = '';
  await waitFor(`${selector} to stand still`, async () => {
    const box = JSON.stringify(await element!.boundingBox());
    const still = box === last;
    last = box;
    return still ? true : undefined;
  });
  await element!.click();
}

export async function closeSummary(page: Page): Promise<void> {
  if (await page.$('#summary-title')) await (await page.waitForSelector('::-p-text(Done)', WAIT))!.click();
  await page.waitForFunction(() => !document.querySelector('#summary-title'), WAIT);
}

export async function stopSession(page: Page): Promise<void> {
  await page.click('.btn-stop');
  await page.waitForSelector('.btn-start', WAIT);
  await closeSummary(page);
}

/** The session clock's seconds as the header shows them. */
export const clock = (page: Page) =>
  page.$eval('.timer', (e) => {
    const [m, s] = (e.textContent ?? '0:0').split(':').map(Number);
    return m * 60 + s;
  });

/** Waits until the session clock reads `seconds`; sessions go on counting from where the last one stopped. */
export const clockReaches = (page: Page, seconds: number) =>
  page.waitForFunction(
    (n: number) => {
      const [m, s] = (document.querySelector('.timer')?.textContent ?? '0:0').split(':').map(Number);
      return m * 60 + s >= n;
    },
    WAIT,
    seconds,
  );

export const selectorLabels = (page: Page) =>
  page.$$eval('#mic-select option', (os) => os.map((o) => [o.value, o.textContent ?? ''] as [string, string]));

export async function chooseMicrophone(page: Page, description: string): Promise<string> {
  const options = await waitFor(`"${description}" in the selector`, async () => {
    const list = await selectorLabels(page);
    return list.some(([, label]) => label === description) ? list : undefined;
  });
  const id = options.find(([, label]) => label === description)![0];
  await page.select('#mic-select', id);
  return id;
}
