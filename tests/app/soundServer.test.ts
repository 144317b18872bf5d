// The real app capturing through a real sound server of the test's own, PulseAudio and PipeWire alike, from
// virtual microphones the test speaks into: the same road as on a user's desktop. The host records; the
// page only draws what the host measured.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP, BUILD_DIR, leaveWizard, levelMessages, pressUntilShown, recordLevelMessages, waitFor } from './harness';
import { SERVER_KINDS, SoundServer } from './soundServer';
import {
  chooseMicrophone,
  clock,
  clockReaches,
  closeSummary,
  selectorLabels,
  Setup,
  startSession,
  stopSession,
  useSoundFixtures,
  WAIT,
} from './soundSession';
import { closeWindow } from './trayHost';
import { STEP_GAINS, STEP_SECONDS } from './speechFixtures';

// Another build may be measured the same way (its medians are printed): MURMELO_APP=path/to/murmelo.
const EXE = process.env.MURMELO_APP ?? APP;
const DISCONNECTED = 'The microphone was disconnected, so the session has ended.';
const SERVER_STOPPED =
  'The sound server stopped, so the session has ended. Murmelo will connect again as soon as it is back.';

const fx = useSoundFixtures('sound');

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] ?? NaN;

/** The median level the gauge showed between `from` and `to` (wall-clock milliseconds). */
async function medianLevel(page: Page, from: number, to: number): Promise<number> {
  const samples = await page.evaluate(() => (window as unknown as { __levels: [number, number][] }).__levels);
  const xs = samples.filter(([at]) => at >= from && at < to).map(([, level]) => level);
  expect(xs.length).toBeGreaterThan(0);
  return median(xs);
}

/** The smoothed levels of a recording as the definition computes them (one per 1/60 s). */
function referenceLevels(wav: string): number[] {
  const out = execFileSync(join(BUILD_DIR, 'murmelo_wav_levels'), [wav], { encoding: 'utf8' });
  return out
    .trim()
    .split('\n')
    .map((line) => Number(line.split(' ')[1]));
}

/** The median level of a session metering whatever is being played, over `seconds` after its first second. */
async function meterFor(page: Page, seconds: number): Promise<number> {
  await startSession(page);
  const begun = await clock(page);
  await clockReaches(page, begun + 1);
  const from = Date.now();
  await clockReaches(page, begun + 1 + seconds);
  const level = await medianLevel(page, from, Date.now());
  await stopSession(page);
  return level;
}

async function press(page: Page, step: string, label: string): Promise<void> {
  const button = await page.waitForSelector(`[data-step="${step}"] ::-p-text(${label})`, WAIT);
  await button!.click();
}

/** A picture of the selector with its whole list shown, as it opens. */
async function shootSelector(page: Page, name: string): Promise<void> {
  await page.$eval('#mic-select', (s) => ((s as HTMLSelectElement).size = (s as HTMLSelectElement).length));
  await page.screenshot({ path: join(fx.shots, name) });
  await page.$eval('#mic-select', (s) => ((s as HTMLSelectElement).size = 0));
}

/** What the sound server lists as the clients recording: each source output's application properties. */
async function recordingClients(server: SoundServer): Promise<string[]> {
  const text = await server.pactl('list', 'source-outputs');
  const shown = text
    .split('\n')
    .filter((l) => /application\.(name|process\.binary)|media\.name|Sample Specification|Latency/.test(l));
  console.log(`${server.kind}: pactl list source-outputs:\n${shown.join('\n')}`);
  return [...text.matchAll(/application\.process\.binary = "([^"]*)"/g)].map((m) => m[1]);
}

describe.each(SERVER_KINDS)('through %s', (kind) => {
  describe('a voice at four gains, 10 dB apart', () => {
    const setup = new Setup(kind, () => fx.display, EXE);
    beforeAll(async () => {
      await setup.start();
      await setup.server.addMicrophone('desk', 'Desk Microphone');
      await setup.server.setDefaultMicrophone('desk');
      await setup.launch();
    });
    afterAll(() => setup.stop());

    it('makes the calibration wizard suggest a higher limit for a raised voice than for a quiet one', async () => {
      const { page } = setup.app;
      const listen = async (wav: string, begin: () => Promise<void>) => {
        const voice = await setup.server.play('desk', wav, { loop: true });
        try {
          await begin();
          await page.waitForSelector('[data-step="listening"]', WAIT);
          await page.waitForSelector('[data-step="result"]', WAIT);
        } finally {
          voice.stop();
        }
        return page.$$eval('[class*="_resultValue_"]', (els) => Number(els[1].textContent));
      };
      await press(page, 'intro', 'Next');
      await press(page, 'how', 'Next');
      const quiet = await listen(fx.speech.atGain[-30], () => press(page, 'breathe', 'Skip'));
      const loud = await listen(fx.speech.shout, () => press(page, 'result', 'Redo'));
      console.log(`${kind}: wizard's suggested limit ${quiet} for the voice at -30 dB, ${loud} for the raised voice`);
      expect(loud).toBeGreaterThan(quiet);
      await press(page, 'result', 'Set Manually');
      await page.waitForSelector('.app', WAIT);
    });

    it("gives each step's median as the recording's own levels do, and the host is the one recording", async () => {
      const { page } = setup.app;
      await startSession(page);
      const voice = await setup.server.play('desk', fx.speech.stepped);
      const t0 = Date.now();
      const clients = await recordingClients(setup.server);
      await voice.ended;
      const reference = referenceLevels(fx.speech.stepped);
      const app: number[] = [];
      const expected: number[] = [];
      for (let i = 0; i < STEP_GAINS.length; i++) {
        // Each step after its first second, the time the smoothing and the server's buffers take.
        const [from, to] = [i * STEP_SECONDS + 1, (i + 1) * STEP_SECONDS];
        app.push(await medianLevel(page, t0 + from * 1000, t0 + to * 1000));
        expected.push(median(reference.slice(from * 60, to * 60)));
      }
      console.log(
        `${kind}: medians at ${STEP_GAINS.join(', ')} dB: app ${app.join(', ')}, reference ${expected.join(', ')}; ` +
          `recording clients: ${clients.join(', ')}`,
      );
      for (let i = 0; i < app.length; i++) expect(Math.abs(app[i] - expected[i])).toBeLessThanOrEqual(1);
      expect(clients).toEqual(['murmelo']);
      await stopSession(page);
    });

    it('meters the same steps hidden in the tray, where the levels come in batches', async () => {
      const { page } = setup.app;
      await startSession(page);
      await recordLevelMessages(page);
      await closeWindow(setup.app);
      await page.waitForFunction(() => document.visibilityState === 'hidden', { polling: 100, ...WAIT });
      const voice = await setup.server.play('desk', fx.speech.stepped);
      const t0 = Date.now();
      // The server's figures for the hidden window's longer fragments, for the log.
      await recordingClients(setup.server);
      await voice.ended;
      const batches = (await levelMessages(page)).filter((m) => m.hidden && m.at >= t0);
      // Each batch's reads were made 1/60 s apart, the last just before it was sent.
      const reads = batches.flatMap((b) =>
        b.reads.map(([, level], k) => [b.at - (b.reads.length - 1 - k) * (1000 / 60), level]),
      );
      const reference = referenceLevels(fx.speech.stepped);
      const app: number[] = [];
      const expected: number[] = [];
      for (let i = 0; i < STEP_GAINS.length; i++) {
        const [from, to] = [i * STEP_SECONDS + 1, (i + 1) * STEP_SECONDS];
        const inStep = reads.filter(([at]) => at >= t0 + from * 1000 && at < t0 + to * 1000).map(([, l]) => l);
        app.push(Math.round(median(inStep)));
        expected.push(median(reference.slice(from * 60, to * 60)));
      }
      const perBatch = median(batches.map((b) => b.reads.length));
      console.log(
        `${kind}: hidden, ${batches.length} batches of ${perBatch} reads; medians app ${app.join(', ')}, reference ${expected.join(', ')}`,
      );
      // Every 100 to 250 ms, whatever fragments the server rounds the ones asked for up to.
      expect(perBatch).toBeGreaterThanOrEqual(6);
      expect(perBatch).toBeLessThanOrEqual(15);
      for (let i = 0; i < app.length; i++) expect(Math.abs(app[i] - expected[i])).toBeLessThanOrEqual(1);
    });
  });

  describe('microphones by name', () => {
    const setup = new Setup(kind, () => fx.display, EXE);
    let headsetId: string;
    beforeAll(async () => {
      await setup.start();
      await setup.server.addMicrophone('desk', 'Desk Microphone');
      await setup.server.addMicrophone('headset', 'Headset Microphone');
      await setup.server.setDefaultMicrophone('desk');
      await setup.server.play('desk', fx.speech.atGain[-30], { loop: true });
      await setup.server.play('headset', fx.speech.atGain[0], { loop: true });
      await setup.launch();
      await leaveWizard(setup.app);
    });
    afterAll(() => setup.stop());

    it('lists the sources by their descriptions, and the one chosen by id is the one metered', async () => {
      const { page } = setup.app;
      headsetId = await chooseMicrophone(page, 'Headset Microphone');
      expect(headsetId).toBe('headset');
      const labels = (await selectorLabels(page)).map(([, label]) => label);
      expect(labels).toEqual(
        expect.arrayContaining(['System default (Desk Microphone)', 'Desk Microphone', 'Headset Microphone']),
      );
      expect(labels.some((l) => l.startsWith('Monitor of'))).toBe(false);
      const headset = await meterFor(page, 3);
      await chooseMicrophone(page, 'Desk Microphone');
      const desk = await meterFor(page, 3);
      console.log(`${kind}: median ${headset} from the headset (0 dB), ${desk} from the desk microphone (-30 dB)`);
      expect(headset - desk).toBeGreaterThanOrEqual(15);
    });

    it('saves the choice by its stable id and meters it at the next start', async () => {
      await chooseMicrophone(setup.app.page, 'Headset Microphone');
      await waitFor('the saved choice', async () =>
        JSON.parse(readFileSync(setup.home.configFile, 'utf8')).selected_mic === headsetId ? true : undefined,
      );
      await setup.app.quit();
      const app = await setup.launch();
      await leaveWizard(app);
      await waitFor('the saved microphone chosen', async () => {
        const chosen = await app.page.$eval('#mic-select', (s) => (s as HTMLSelectElement).value);
        return chosen === headsetId ? chosen : undefined;
      });
      // Louder than the desk microphone could ever read.
      expect(await meterFor(app.page, 3)).toBeGreaterThanOrEqual(25);
    });

    it('lists a microphone plugged in while the app runs, and drops it when it is unplugged', async () => {
      const { page } = setup.app;
      await setup.server.addMicrophone('usb', 'USB Microphone');
      await waitFor('the new microphone listed', async () =>
        (await selectorLabels(page)).some(([, l]) => l === 'USB Microphone') ? true : undefined,
      );
      await shootSelector(page, `${kind}-plugged-in.png`);
      await setup.server.removeMicrophone('usb');
      await waitFor('the microphone gone from the list', async () =>
        (await selectorLabels(page)).some(([, l]) => l === 'USB Microphone') ? undefined : true,
      );
      await shootSelector(page, `${kind}-unplugged.png`);
    });

    it('says the saved microphone was not found when it is gone at the next start, and another can be chosen', async () => {
      await setup.server.addMicrophone('usb', 'USB Microphone');
      await chooseMicrophone(setup.app.page, 'USB Microphone');
      await setup.app.quit();
      await setup.server.removeMicrophone('usb');
      const app = await setup.launch();
      await leaveWizard(app);
      await waitFor('the missing choice shown', async () =>
        (await selectorLabels(app.page)).some(([id, l]) => id === 'usb' && l === 'Chosen microphone (not found)')
          ? true
          : undefined,
      );
      await pressUntilShown(app.page, '.btn-start', '.warmup-section', WAIT.timeout);
      await (await app.page.waitForSelector('.warmup-section ::-p-text(Skip)'))!.click();
      const line = await app.page.waitForSelector('.app .error', WAIT);
      expect(await line!.evaluate((e) => e.textContent)).toBe(
        'The chosen microphone was not found. Plug it in or choose another one.',
      );
      expect(await app.page.$('.btn-stop')).toBeNull();
      await chooseMicrophone(app.page, 'Desk Microphone');
      await startSession(app.page);
      expect(await app.page.$('.app .error')).toBeNull();
      await stopSession(app.page);
    });
  });

  describe('a session whose microphone goes away', () => {
    const setup = new Setup(kind, () => fx.display, EXE);
    beforeAll(async () => {
      await setup.start();
      await setup.server.addMicrophone('desk', 'Desk Microphone');
      await setup.server.addMicrophone('laptop', 'Laptop Microphone');
      await setup.server.setDefaultMicrophone('laptop');
      await setup.server.play('desk', fx.speech.atGain[-10], { loop: true });
      await setup.launch();
      await leaveWizard(setup.app);
    });
    afterAll(() => setup.stop());

    /** Waits for the end of a session that metered three seconds, and checks its summary and record. */
    async function expectEndedCleanly(page: Page, records: number, shot: string, why = DISCONNECTED): Promise<void> {
      const line = await page.waitForSelector('.app .error', WAIT);
      expect(await line!.evaluate((e) => e.textContent)).toBe(why);
      await page.waitForSelector('#summary-title', WAIT);
      expect(await page.$('.btn-stop')).toBeNull();
      await page.screenshot({ path: join(fx.shots, shot) });
      await closeSummary(page);
      const saved = await page.evaluate(
        () => JSON.parse(localStorage.getItem('murmelo_session_history') ?? '[]') as { durationSeconds: number }[],
      );
      expect(saved).toHaveLength(records);
      expect(saved.at(-1)!.durationSeconds).toBeGreaterThanOrEqual(3);
    }

    const metered = async (page: Page, seconds: number) => clockReaches(page, (await clock(page)) + seconds);

    it('ends the session as Stop does when the chosen microphone is unplugged, and keeps its record', async () => {
      const { page } = setup.app;
      await chooseMicrophone(page, 'Desk Microphone');
      await startSession(page);
      await metered(page, 3);
      await setup.server.removeMicrophone('desk');
      await expectEndedCleanly(page, 1, `${kind}-unplugged-summary.png`);
      const labels = (await selectorLabels(page)).map(([, l]) => l);
      expect(labels).not.toContain('Desk Microphone');
    });

    it('ends the session when the sound server stops, and lists the microphones again when it is back', async () => {
      const { page } = setup.app;
      await setup.server.addMicrophone('desk', 'Desk Microphone');
      await setup.server.play('desk', fx.speech.atGain[-10], { loop: true });
      await chooseMicrophone(page, 'Desk Microphone');
      await startSession(page);
      await metered(page, 3);
      await setup.server.stop();
      await expectEndedCleanly(page, 2, `${kind}-server-gone-summary.png`, SERVER_STOPPED);
      // The inputs leave the list; the drop-down stays, for the choice to be made once the server is back.
      await waitFor('the inputs gone from the list', async () =>
        (await selectorLabels(page)).some(([, l]) => l === 'Desk Microphone') ? undefined : true,
      );
      setup.server = await SoundServer.start(setup.home, kind);
      await setup.server.addMicrophone('desk', 'Desk Microphone');
      await setup.server.addMicrophone('laptop', 'Laptop Microphone');
      await chooseMicrophone(page, 'Desk Microphone');
    });
  });

  describe('sources at 44.1, 48 and 96 kHz', () => {
    const setup = new Setup(kind, () => fx.display, EXE);
    const RATES = [44100, 48000, 96000];
    beforeAll(async () => {
      await setup.start();
      for (const rate of RATES) {
        await setup.server.addMicrophone(`mic${rate}`, `Microphone ${rate / 1000} kHz`, { rate });
        await setup.server.play(`mic${rate}`, fx.speech.atGain[-10], { loop: true });
      }
      await setup.launch();
      await leaveWizard(setup.app);
    });
    afterAll(() => setup.stop());

    it('read the same voice alike', async () => {
      const medians: number[] = [];
      for (const rate of RATES) {
        await chooseMicrophone(setup.app.page, `Microphone ${rate / 1000} kHz`);
        // A whole pass of the recording, so every median covers the same words.
        medians.push(await meterFor(setup.app.page, STEP_SECONDS));
      }
      console.log(`${kind}: medians ${medians.join(', ')} from sources at ${RATES.join(', ')} Hz`);
      expect(Math.max(...medians) - Math.min(...medians)).toBeLessThanOrEqual(2);
    });
  });
});
