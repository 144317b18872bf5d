// A Wayland desktop for the real app: weston's headless back end with Xwayland, its socket in the test
// home's runtime folder, so that Qt finds a Wayland session as it would on a desktop that runs one.
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Display, type Home, track, waitFor } from './harness';

export class WaylandSession {
  private constructor(
    /** The Wayland socket's name (WAYLAND_DISPLAY). */
    readonly socket: string,
    /** Xwayland's X display, served by the compositor. */
    readonly x: Display,
    private readonly log: string,
  ) {}

  static async start(home: Home, opts: { width?: number; height?: number } = {}): Promise<WaylandSession> {
    // Xwayland's socket folder; a machine that never ran an X server has none yet.
    if (!existsSync('/tmp/.X11-unix')) {
      mkdirSync('/tmp/.X11-unix', { recursive: true });
      chmodSync('/tmp/.X11-unix', 0o1777);
    }
    const runtime = join(home.root, 'runtime');
    const socket = `wayland-murmelo-${process.pid}`;
    const log = join(home.root, 'weston.log');
    const weston = track(
      spawn(
        'weston',
        [
          '--backend=headless-backend.so',
          '--xwayland',
          `--socket=${socket}`,
          `--width=${opts.width ?? 1920}`,
          `--height=${opts.height ?? 1080}`,
          '--idle-time=0',
          `--log=${log}`,
        ],
        { env: { ...process.env, XDG_RUNTIME_DIR: runtime }, stdio: 'ignore', detached: true },
      ),
    );
    // Weston names the X display it listens on for Xwayland, which it starts on the first X client.
    const name = await waitFor(
      'the compositor and its X display',
      async () => {
        if (weston.exitCode !== null) throw new Error(`weston exited with ${weston.exitCode}`);
        const text = existsSync(log) ? readFileSync(log, 'utf8') : '';
        return /xserver listening on display (:\d+)/.exec(text)?.[1];
      },
      30_000,
    );
    return new WaylandSession(socket, Display.served(name, [weston]), log);
  }

  /** What the app needs to find this session: Wayland first, as a desktop session announces it. */
  env(): Record<string, string> {
    return { WAYLAND_DISPLAY: this.socket, XDG_SESSION_TYPE: 'wayland' };
  }

  compositorLog(): string {
    return existsSync(this.log) ? readFileSync(this.log, 'utf8') : '';
  }

  async stop(): Promise<void> {
    await this.x.stop();
  }
}
