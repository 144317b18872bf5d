// Sessions that start themselves when another app records from a microphone, in the real app against real
// sound servers with real recording clients: parecord (and PipeWire's own pw-record), and a client of the
// tests' own for a volume applet's peak meter and a corked stream.
import { spawn, type ChildProcess } from 'node:child_process';
import { join } from 'node:path';
import type { Page } from 'puppeteer-core';
import { afterEach, describe, expect, it } from 'vitest';
import { BUILD_DIR, waitFor } from './harness';
import { SERVER_KINDS, type SoundServer } from './soundServer';
import {
  clock,
  clockReaches,
  closeSummary,
  startSession,
  stopSession,
  useOneMicrophone,
  useSoundFixtures,
  WAIT,
} from './soundSession';
import { closeWindow } from './trayHost';

const RECORD_STREAM = join(BUILD_DIR, 'murmelo_record_stream');
// An automatic session outlives its app by this long, so a reconnect does not split it.
const GRACE_SECONDS = 10;

const fx = useSoundFixtures('auto-session');

/** Another application recording from `source` until killed; resolves once the server lists its stream. */
async function record(server: SoundServer, command: string, args: string[]): Promise<ChildProcess> {
  const before = await streams(server);
  const child = spawn(command, args, { env: server.env, stdio: 'ignore', detached: true });
  await waitFor(`${command} recording`, async () => ((await streams(server)) > before ? true : undefined));
  return child;
}

const streams = async (server: SoundServer) =>
  (await server.pactl('list', 'short', 'source-outputs')).split('\n').filter(Boolean).length;

function end(child: ChildProcess): void {
  try {
    process.kill(-child.pid!, 'SIGKILL');
  } catch {
    /* gone already */
  }
}

/** The main view's line saying which app started the session, once it shows. */
const startedLine = (page: Page) =>
  waitFor(
    'the line naming the app',
    () => page.$eval('.auto-status', (e) => e.textContent ?? '').catch(() => undefined),
    WAIT.timeout,
  );

const records = (page: Page) =>
  page.evaluate(() => (JSON.parse(localStorage.getItem('murmelo_session_history') ?? '[]') as unknown[]).length);

/** Switches the setting in the Settings dialog, as a user does. */
async function switchSetting(page: Page, on: boolean): Promise<void> {
  await (await page.waitForSelector('.privacy-link ::-p-text(Settings)', WAIT))!.click();
  const button = await page.waitForSelector('#settings-auto-session', WAIT);
  if ((await button!.evaluate((b) => b.getAttribute('aria-pressed'))) !== String(on)) await button!.click();
  await page.waitForSelector(`#settings-auto-session[aria-pressed="${on}"]`, WAIT);
  await button!.evaluate((b) => b.scrollIntoView({ block: 'center' }));
  await page.screenshot({ path: join(fx.shots, `settings-${on ? 'on' : 'off'}.png`) });
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.querySelector('#settings-title'), WAIT);
}

/** The connections Murmelo holds to the server (its capture's, and its watcher's while it watches). */
async function appConnections(server: SoundServer): Promise<number> {
  const text = await server.pactl('list', 'clients');
  return [...text.matchAll(/application\.process\.binary = "murmelo"/g)].length;
}

describe.each(SERVER_KINDS)('through %s', (kind) => {
  const setup = useOneMicrophone(kind, fx, { name: 'desk', description: 'Desk Microphone' });
  const others: ChildProcess[] = [];
  // PipeWire's own recorder as well as the PulseAudio one, which PipeWire serves through pipewire-pulse.
  const recorder = kind === 'pipewire' ? 'pw-record' : 'parecord';
  const recordDesk = () =>
    record(
      setup.server,
      recorder,
      kind === 'pipewire'
        ? ['--target', 'desk', join(fx.workDir, `${kind}.wav`)]
        : ['--device=desk', join(fx.workDir, `${kind}.wav`)],
    );

  afterEach(() => others.splice(0).forEach(end));

  it('starts nothing while the setting is off, and does not even watch', async () => {
    const { page } = setup.app;
    others.push(await recordDesk());
    expect(await appConnections(setup.server)).toBe(1);
    expect(await page.$('.btn-stop')).toBeNull();
    end(others.pop()!);
  });

  it('starts a session when another app records, says which, and ends it after the grace period', async () => {
    const { page } = setup.app;
    await switchSetting(page, true);
    const before = await records(page);
    const startedAt = Date.now();
    const app = await recordDesk();
    others.push(app);
    await page.waitForSelector('.btn-stop', WAIT);
    console.log(`${kind}: a session ${Date.now() - startedAt} ms after ${recorder} started recording`);
    expect(await startedLine(page)).toBe(`Started with ${recorder}`);
    await clockReaches(page, 2);
    await page.screenshot({ path: join(fx.shots, `${kind}-started.png`) });
    end(app);
    // Metering goes on through the grace period, then the session ends as Stop ends one.
    const stoppedAt = await clock(page);
    await page.waitForSelector('#summary-title', WAIT);
    await page.screenshot({ path: join(fx.shots, `${kind}-ended-summary.png`) });
    await closeSummary(page);
    const kept = await page.evaluate(
      () => JSON.parse(localStorage.getItem('murmelo_session_history') ?? '[]') as { durationSeconds: number }[],
    );
    expect(kept).toHaveLength(before + 1);
    expect(kept.at(-1)!.durationSeconds).toBeGreaterThanOrEqual(stoppedAt + GRACE_SECONDS - 1);
  });

  it("counts neither monitors, applets' peak meters, corked streams nor its own capture", async () => {
    const { page } = setup.app;
    // Each of these, had it counted, would have started the session and been named by it.
    others.push(await record(setup.server, 'parecord', ['--device=speakers.monitor', join(fx.workDir, 'm.wav')]));
    others.push(
      await record(setup.server, RECORD_STREAM, [
        'desk',
        '--peak',
        '--app-id',
        'org.PulseAudio.pavucontrol',
        '--name',
        'Volume Control',
      ]),
    );
    others.push(await record(setup.server, RECORD_STREAM, ['desk', '--corked', '--name', 'Held Recorder']));
    const app = await recordDesk();
    others.push(app);
    expect(await startedLine(page)).toBe(`Started with ${recorder}`);
    end(app);
    // The applet, the monitor and the held stream keep recording: the session still ends.
    await page.waitForSelector('#summary-title', WAIT);
    await closeSummary(page);
  });

  it('keeps a session started by hand when the app stops, and starts one again when a stopped app records anew', async () => {
    const { page } = setup.app;
    await startSession(page);
    const app = await recordDesk();
    expect(await page.$('.auto-status')).toBeNull();
    end(app);
    const from = await clock(page);
    await clockReaches(page, from + GRACE_SECONDS + 2);
    expect(await page.$('.btn-stop')).not.toBeNull();
    await stopSession(page);

    // An automatic session that the user stops stays stopped while its app records on; a new recording
    // starts one again.
    const again = await recordDesk();
    others.push(again);
    await startedLine(page);
    await stopSession(page);
    const later = await recordDesk();
    others.push(later);
    expect(await startedLine(page)).toMatch(/^Started with /);
    expect(await page.$('.btn-stop')).not.toBeNull();
    end(later);
    end(again);
    await page.waitForSelector('#summary-title', WAIT);
    await closeSummary(page);
  });

  it('starts one while the window is hidden in the tray, where a user in a game never sees it', async () => {
    const { page } = setup.app;
    await switchSetting(page, true);
    const before = await records(page);
    await closeWindow(setup.app);
    expect(await page.evaluate(() => document.hidden)).toBe(true);
    const app = await recordDesk();
    await page.waitForSelector('.btn-stop', WAIT);
    expect(await startedLine(page)).toBe(`Started with ${recorder}`);
    // The hidden page draws no frames: its clock is read, not waited for frame by frame.
    const from = await clock(page);
    await waitFor('two seconds metered', async () => ((await clock(page)) >= from + 2 ? true : undefined), 60_000);
    end(app);
    await waitFor('the session kept', async () => ((await records(page)) === before + 1 ? true : undefined), 60_000);
  });
});
