// What a user meets when the microphone is not simply there, in the real app against real sound servers:
// a chosen microphone unplugged, none at all, no server, a source that stops sending, a server slow to
// answer, inputs described alike, starts called off at once, an earlier version's choice, and a quit in
// the middle of a session.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { distance, pixels, readScreen, writePng } from './framebuffer';
import { leaveWizard, pressUntilShown, waitFor } from './harness';
import { clickBar, waitForBar } from './hostBar';
import { storeField } from './pageStore';
import { SERVER_KINDS, SoundServer } from './soundServer';
import {
  chooseMicrophone,
  clickWhenSettled,
  clock,
  clockReaches,
  closeSummary,
  selectorLabels,
  Setup,
  startSession,
  stopSession,
  useOneMicrophone,
  useSoundFixtures,
  WAIT,
} from './soundSession';
import { chooseFromTray, exitStatus, isNormal } from './trayHost';

const NOT_FOUND = 'The chosen microphone was not found. Plug it in or choose another one.';
const NO_MICROPHONE = 'No microphone was found. Plug one in, then press Start.';
const NO_SERVER = 'The sound server is not running. Murmelo will connect to it as soon as it is back.';
const DISCONNECTED = 'The microphone was disconnected, so the session has ended.';
const SILENT = 'No sound is coming from the microphone.';

const fx = useSoundFixtures('microphone', { framebuffer: true });

/** Presses Start, skips the warm-up, and answers the line that the failed start shows. */
async function failedStart(page: Page): Promise<string> {
  await pressUntilShown(page, '.btn-start', '.warmup-section', WAIT.timeout);
  await clickWhenSettled(page, '.warmup-section ::-p-text(Skip)');
  const line = await page.waitForSelector('.app .error', WAIT);
  expect(await page.$('.btn-stop')).toBeNull();
  return line!.evaluate((e) => e.textContent ?? '');
}

/** Waits for the main view's line on the microphone's state and answers it. */
const statusLine = (page: Page) =>
  waitFor(
    'the microphone status line',
    () => page.$eval('.mic-status', (e) => e.textContent ?? '').catch(() => undefined),
    WAIT.timeout,
  );

/** The level the main view's gauge shows. */
const gaugeLevel = (page: Page) =>
  page.$eval('.app [class*="_levelText_"]', (e) => Number(e.textContent ?? 'NaN')).catch(() => NaN);

/** Waits until the gauge shows a level that `ok` accepts. */
const gaugeShows = (page: Page, what: string, ok: (level: number) => boolean) =>
  waitFor(what, async () => (ok(await gaugeLevel(page)) ? true : undefined), WAIT.timeout);

/** The recording streams the app holds open on the server. */
async function appStreams(server: SoundServer): Promise<number> {
  return (await appStreamIndexes(server)).length;
}

/** The server's numbers of the recording streams the app holds open. */
async function appStreamIndexes(server: SoundServer): Promise<string[]> {
  const text = await server.pactl('list', 'source-outputs');
  return text
    .split(/^Source Output #/m)
    .filter((block) => block.includes('application.process.binary = "murmelo"'))
    .map((block) => block.split('\n', 1)[0].trim());
}

/** The session records the page keeps. */
const records = (page: Page) =>
  page.evaluate(
    () => JSON.parse(localStorage.getItem('murmelo_session_history') ?? '[]') as { durationSeconds: number }[],
  );

describe.each(SERVER_KINDS)('through %s', (kind) => {
  describe('a chosen microphone that goes, and a server that is slow or gone', () => {
    const setup = new Setup(kind, () => fx.display);
    beforeAll(async () => {
      await setup.start();
      await setup.server.addMicrophone('desk', 'Desk Microphone');
      await setup.server.addMicrophone('laptop', 'Laptop Microphone');
      await setup.server.setDefaultMicrophone('laptop');
      await setup.server.play('desk', fx.speech.atGain[0], { loop: true });
      await setup.launch();
      await leaveWizard(setup.app);
    });
    afterAll(() => setup.stop());

    it('keeps the selector, with what is left, when the chosen one of two is unplugged', async () => {
      const { page } = setup.app;
      await chooseMicrophone(page, 'Desk Microphone');
      await setup.server.removeMicrophone('desk');
      expect(await failedStart(page)).toBe(NOT_FOUND);
      expect(await selectorLabels(page)).toEqual([
        ['default', 'System default (Laptop Microphone)'],
        ['laptop', 'Laptop Microphone'],
        ['desk', 'Chosen microphone (not found)'],
      ]);
      await page.screenshot({ path: join(fx.shots, `${kind}-unplugged-choice.png`) });
      // The mini bar says so too: a short word in the alert colour where the zone's name stands (the whole
      // line is its tooltip, and what a screen reader reads of the bar).
      await page.click('.btn-mini');
      const bar = await waitForBar(setup.app);
      await clickBar(setup.app, 'toggle');
      await waitFor('the fault in the badge', async () => {
        const info = readScreen(fx.display.framebuffer!, bar.x + 200, bar.y + 10, 76, 24);
        return pixels(info).filter((p) => distance(p, { r: 0xff, g: 0x17, b: 0x44 }) < 60).length > 15
          ? true
          : undefined;
      });
      expect(await storeField(page, 'isActive')).toBe(false);
      writePng(join(fx.shots, `${kind}-mini-no-mic.png`), readScreen(fx.display.framebuffer!, bar.x, bar.y, 280, 44));
      await clickBar(setup.app, 'bar');
      await page.waitForSelector('.app', WAIT);
      // Clicks land where the normal window's layout puts them once it is back at its size.
      await setup.app.windowWhere('the normal window', isNormal);
      await chooseMicrophone(page, 'Laptop Microphone');
    });

    it('says that the microphone is opening while the server is slow to answer, then meters', async () => {
      const { page } = setup.app;
      await setup.server.addMicrophone('desk', 'Desk Microphone');
      await setup.server.play('desk', fx.speech.atGain[0], { loop: true });
      await chooseMicrophone(page, 'Desk Microphone');
      await pressUntilShown(page, '.btn-start', '.warmup-section', WAIT.timeout);
      setup.server.freeze();
      try {
        await clickWhenSettled(page, '.warmup-section ::-p-text(Skip)');
        expect(await statusLine(page)).toBe('Opening the microphone…');
        await page.screenshot({ path: join(fx.shots, `${kind}-opening.png`) });
      } finally {
        setup.server.thaw();
      }
      await page.waitForSelector('.btn-stop', WAIT);
      expect(await page.$('.mic-status')).toBeNull();
    });

    it('drops the level to 0 and says so while the microphone sends nothing, and goes on after', async () => {
      const { page } = setup.app;
      await gaugeShows(page, 'the voice on the gauge', (l) => l >= 15);
      const before = await records(page);
      setup.server.freeze();
      try {
        expect(await statusLine(page)).toBe(SILENT);
        await gaugeShows(page, 'the gauge at 0', (l) => l === 0);
        // The clock goes on, in the silent zone, and the session is still running.
        await clockReaches(page, (await clock(page)) + 2);
        await gaugeShows(page, 'the gauge at 0', (l) => l === 0);
        await page.screenshot({ path: join(fx.shots, `${kind}-no-sound.png`) });
      } finally {
        setup.server.thaw();
      }
      await page.waitForFunction(() => !document.querySelector('.mic-status'), WAIT);
      await gaugeShows(page, 'the voice on the gauge again', (l) => l >= 15);
      await stopSession(page);
      expect(await records(page)).toHaveLength(before.length + 1);
    });

    it('says that no sound server runs when Start is pressed without one', async () => {
      const { page } = setup.app;
      await setup.server.stop();
      // The list empties; the chosen microphone stays listed, as not found.
      await waitFor('the inputs gone from the list', async () =>
        (await selectorLabels(page)).some(([, l]) => l === 'Desk Microphone') ? undefined : true,
      );
      expect(await failedStart(page)).toBe(NO_SERVER);
      await page.screenshot({ path: join(fx.shots, `${kind}-no-server.png`) });
      setup.server = await SoundServer.start(setup.home, kind);
    });
  });

  describe('no microphone but the monitors of the outputs', () => {
    // The game's sound on the speakers: a monitor that must never be metered as the voice.
    const setup = useOneMicrophone(kind, fx);

    it('ends the session when the only microphone goes on System default, instead of metering a monitor', async () => {
      const { page } = setup.app;
      await startSession(page);
      await clockReaches(page, (await clock(page)) + 3);
      await setup.server.removeMicrophone('headset');
      const line = await page.waitForSelector('.app .error', WAIT);
      expect(await line!.evaluate((e) => e.textContent)).toBe(DISCONNECTED);
      await page.waitForSelector('#summary-title', WAIT);
      await closeSummary(page);
      expect((await records(page)).at(-1)!.durationSeconds).toBeGreaterThanOrEqual(3);
      await waitFor('no stream of the app', async () => ((await appStreams(setup.server)) === 0 ? true : undefined));
    });

    it('says there is no microphone when Start is pressed, and records nothing', async () => {
      const { page } = setup.app;
      expect(await failedStart(page)).toBe(NO_MICROPHONE);
      expect(await selectorLabels(page)).toEqual([['default', 'System default (no microphone)']]);
      expect(await appStreams(setup.server)).toBe(0);
      await page.screenshot({ path: join(fx.shots, `${kind}-no-microphone.png`) });
    });
  });

  describe('a stream the server moves', () => {
    // On a server of its own: PipeWire's session manager remembers where a stream was moved for the app.
    const setup = useOneMicrophone(kind, fx);

    it('ends the session as an unplugged microphone does when the server moves it to a monitor', async () => {
      const { page } = setup.app;
      await startSession(page);
      await clockReaches(page, (await clock(page)) + 3);
      const [stream] = await appStreamIndexes(setup.server);
      await setup.server.pactl('move-source-output', stream, 'speakers.monitor');
      const line = await page.waitForSelector('.app .error', WAIT);
      expect(await line!.evaluate((e) => e.textContent)).toBe(DISCONNECTED);
      await page.waitForSelector('#summary-title', WAIT);
      await closeSummary(page);
      expect((await records(page)).at(-1)!.durationSeconds).toBeGreaterThanOrEqual(3);
    });
  });

  describe('inputs, starts and choices', () => {
    const setup = new Setup(kind, () => fx.display);
    beforeAll(async () => {
      await setup.start();
      await setup.server.addMicrophone('usb_a', 'USB Microphone');
      await setup.server.addMicrophone('usb_b', 'USB Microphone');
      await setup.server.setDefaultMicrophone('usb_a');
      await setup.launch();
      await leaveWizard(setup.app);
    });
    afterAll(() => setup.stop());

    it('tells apart two inputs that the server describes alike, keeping their ids', async () => {
      const labels = await waitFor('both inputs listed', async () => {
        const list = await selectorLabels(setup.app.page);
        return list.length === 3 ? list : undefined;
      });
      expect(labels).toEqual([
        ['default', 'System default (USB Microphone (1))'],
        ['usb_a', 'USB Microphone (1)'],
        ['usb_b', 'USB Microphone (2)'],
      ]);
    });

    it('leaves no stream recording after starts that were stopped before they opened', async () => {
      const answers = await setup.app.page.evaluate(async () => {
        const bridge = window.__murmeloBridge!;
        const started: Promise<unknown>[] = [];
        for (let i = 0; i < 40; i++) {
          const channel = new bridge.Channel();
          started.push(bridge.invoke('capture_start', { device_id: 'default', channel }).catch((e: unknown) => e));
          await bridge.invoke('capture_stop', {});
        }
        return Promise.all(started);
      });
      // A start called off by its stop says so rather than that it failed (one may have opened first).
      const reasons = answers.map((a) => (a as { reason?: string } | null)?.reason ?? 'opened');
      expect(reasons.filter((r) => r !== 'stopped' && r !== 'opened')).toEqual([]);
      expect(reasons).toContain('stopped');
      await waitFor('every stream closed', async () => ((await appStreams(setup.server)) === 0 ? true : undefined));
    });

    it("keeps an earlier version's choice while its device is unplugged, and takes it once it is back", async () => {
      const old = 'c3'.repeat(32);
      await setup.app.page.evaluate(
        (id) => localStorage.setItem('murmelo_mic_choice', JSON.stringify({ deviceId: id, label: 'Desk Microphone' })),
        old,
      );
      const config = (await setup.app.invoke('get_config')).value as Record<string, unknown>;
      await setup.app.invoke('save_config', { config: { ...config, selected_mic: old } });
      await setup.app.quit();
      const app = await setup.launch();
      await leaveWizard(app);
      await waitFor('the old choice shown as not found', async () =>
        (await selectorLabels(app.page)).some(([id, l]) => id === old && l === 'Chosen microphone (not found)')
          ? true
          : undefined,
      );
      expect(JSON.parse(readFileSync(setup.home.configFile, 'utf8')).selected_mic).toBe(old);
      expect(await failedStart(app.page)).toBe(NOT_FOUND);
      await setup.server.addMicrophone('desk', 'Desk Microphone');
      await waitFor('the choice taken as the desk microphone', async () =>
        JSON.parse(readFileSync(setup.home.configFile, 'utf8')).selected_mic === 'desk' ? true : undefined,
      );
      // Taken over once: the earlier version's record goes, so no later start looks it up again.
      expect(await app.page.evaluate(() => localStorage.getItem('murmelo_mic_choice'))).toBeNull();
    });

    it.each(['the system ends it', 'Quit is chosen in the tray'] as const)(
      'keeps the running session when %s, once',
      async (road) => {
        const { page } = setup.app;
        await setup.server.play('desk', fx.speech.atGain[0], { loop: true });
        await chooseMicrophone(page, 'Desk Microphone');
        const before = (await records(page)).length;
        await startSession(page);
        await clockReaches(page, (await clock(page)) + 3);
        if (road === 'the system ends it') {
          expect(await setup.app.quit()).toBe(0);
        } else {
          await chooseFromTray(fx.display, 'Quit');
          expect(await exitStatus(setup.app)).toBe(0);
          await setup.app.kill();
        }
        const app = await setup.launch();
        await leaveWizard(app);
        const kept = await records(app.page);
        expect(kept).toHaveLength(before + 1);
        expect(kept.at(-1)!.durationSeconds).toBeGreaterThanOrEqual(3);
      },
    );
  });
});
