// A host inside the page for the browser tests: it answers the commands the document sends and streams
// a recording's levels on the capture channel at the host's pace, 60 reads a second. The levels are the
// recording's own, computed by the host's reference tool, so the page draws what the app would.
import { execFileSync } from 'node:child_process';
import { resolve } from 'node:path';
import type { Page } from 'puppeteer-core';
import { repoRoot } from './chromium';

export type LevelRead = [raw: number, smoothed: number];

/** The recording's reads ("RAW SMOOTHED" per 1/60 s) from build/murmelo_wav_levels. */
export function wavLevels(wav: string): LevelRead[] {
  // The runner hands over the Makefile's BUILD_DIR, which may be absolute.
  const tool = resolve(repoRoot, process.env.BUILD_DIR || 'build', 'murmelo_wav_levels');
  const out = execFileSync(tool, [wav], { encoding: 'utf8' });
  return out
    .trim()
    .split('\n')
    .map((line) => line.split(' ').map(Number) as LevelRead);
}

export interface PageHostOptions {
  /** The answer to get_config. */
  config: Record<string, unknown>;
  /** Played in a loop while a capture runs; silence when empty. */
  levels?: LevelRead[];
  /** The inputs the host lists. */
  sources?: { id: string; label: string; default: boolean }[];
}

/**
 * Installs the host before the document's scripts run. Every call is recorded in `window.__hostCalls`;
 * a capture of an id the host does not list fails as a missing source does.
 */
export async function installPageHost(page: Page, options: PageHostOptions): Promise<void> {
  await page.evaluateOnNewDocument((opts: PageHostOptions) => {
    type Channel = { onmessage(m: unknown): void };
    const calls: { name: string; args: unknown }[] = [];
    const w = window as unknown as Record<string, unknown>;
    w['__hostCalls'] = calls;
    const levels = opts.levels?.length ? opts.levels : [[0, 0]];
    const sources = opts.sources ?? [];
    let timer: ReturnType<typeof setInterval> | undefined;
    let paused = false;
    const stop = () => {
      if (timer !== undefined) clearInterval(timer);
      timer = undefined;
    };
    w['__MURMELO_TEST_TRANSPORT__'] = {
      call(name: string, args: Record<string, unknown>) {
        calls.push({ name, args: JSON.parse(JSON.stringify(args)) });
        switch (name) {
          case 'get_config':
            return Promise.resolve(opts.config);
          case 'set_mini_bar':
            // The host's bar answers through this channel: the test clicks it by hand.
            w['__miniBarChannel'] = args.channel;
            return Promise.resolve(null);
          case 'watch_microphones':
            return Promise.resolve({ sources });
          case 'capture_start': {
            stop();
            const id = String(args.device_id);
            if (id !== 'default' && !sources.some((s) => s.id === id))
              return Promise.reject({ reason: 'not_found', detail: `no source ${id}` });
            const channel = args.channel as Channel;
            let next = 0;
            paused = false;
            timer = setInterval(() => {
              const read = levels[next++ % levels.length];
              if (!paused) channel.onmessage({ levels: [read] });
            }, 1000 / 60);
            return Promise.resolve({ sample_rate: 48000 });
          }
          case 'capture_stop':
            stop();
            return Promise.resolve(null);
          case 'capture_pause':
          case 'capture_resume':
            paused = name === 'capture_pause';
            return Promise.resolve(null);
          case 'save_config':
          case 'set_mini_mode':
          // The link a user opens: the test reads it from the calls.
          case 'plugin:shell|open':
            return Promise.resolve(null);
          default:
            return Promise.reject(`Command ${name} not found`);
        }
      },
    };
  }, options);
}
