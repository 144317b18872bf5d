// A PulseAudio server of the test's own, in the test home's runtime folder, where the app finds it as it
// would on a desktop. Each virtual microphone is a null sink that the test plays WAV files into and a
// source remapped from that sink's monitor, listed under its description.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import type { Home } from './harness';
import { waitFor } from './harness';

const run = promisify(execFile);

export interface MicrophoneOptions {
  /** The source's sample rate; the sound server's default when not given. */
  rate?: number;
}

interface Microphone {
  sinkModule: string;
  sourceModule: string;
}

export class SoundServer {
  private readonly mics = new Map<string, Microphone>();
  private readonly players = new Set<ChildProcess>();
  private closed = false;

  private constructor(
    private readonly daemon: ChildProcess,
    readonly env: Record<string, string>,
    private log: string,
  ) {}

  /**
   * Starts the server for `home` (not a system service, not the user's own) with one silent output, at
   * `outputRate` by default, so the app's audio context runs at that rate.
   */
  static async start(home: Home, outputRate = 48000): Promise<SoundServer> {
    const runtime = join(home.root, 'runtime');
    const pulseHome = join(home.root, 'pulse');
    mkdirSync(pulseHome, { recursive: true });
    const script = join(pulseHome, 'server.pa');
    writeFileSync(
      script,
      [
        'load-module module-native-protocol-unix',
        `load-module module-null-sink sink_name=speakers rate=${outputRate} sink_properties=device.description=Speakers`,
        'set-default-sink speakers',
        '',
      ].join('\n'),
    );
    // The server's default rate is what the web engine runs its audio contexts at. Read from the home's
    // .config whatever XDG_CONFIG_HOME says.
    const daemonConf = join(home.root, 'home', '.config', 'pulse');
    mkdirSync(daemonConf, { recursive: true });
    writeFileSync(
      join(daemonConf, 'daemon.conf'),
      `default-sample-rate = ${outputRate}\nalternate-sample-rate = ${outputRate}\n`,
    );
    // Clients must never start a server of their own (one that would outlive the test) when this one is gone.
    const clientConf = join(pulseHome, 'client.conf');
    writeFileSync(clientConf, 'autospawn = no\n');
    const env = {
      ...(process.env as Record<string, string>),
      HOME: join(home.root, 'home'),
      XDG_RUNTIME_DIR: runtime,
      XDG_CONFIG_HOME: home.configHome,
      PULSE_CLIENTCONFIG: clientConf,
    };
    const daemon = spawn(
      'pulseaudio',
      ['-n', '-F', script, '--exit-idle-time=-1', '--daemonize=no', '--use-pid-file=no', '--log-target=stderr'],
      { env, stdio: ['ignore', 'ignore', 'pipe'], detached: true },
    );
    const server = new SoundServer(daemon, env, '');
    daemon.stderr!.on('data', (d: Buffer) => (server.log += d.toString()));
    process.on('exit', () => server.kill());
    await waitFor('the sound server', async () => {
      if (daemon.exitCode !== null) throw new Error(`pulseaudio exited with ${daemon.exitCode}: ${server.log}`);
      if (!existsSync(join(runtime, 'pulse', 'native'))) return undefined;
      await server.pactl('info');
      return true;
    });
    return server;
  }

  /** The environment additions an app needs to reach this server and nothing else. */
  get appEnv(): Record<string, string> {
    return { PULSE_CLIENTCONFIG: this.env.PULSE_CLIENTCONFIG };
  }

  async pactl(...args: string[]): Promise<string> {
    const { stdout } = await run('pactl', args, { env: this.env });
    return stdout;
  }

  /** Adds a virtual microphone `name` listed as `description`; the test speaks into it with `play`. */
  async addMicrophone(name: string, description: string, { rate }: MicrophoneOptions = {}): Promise<void> {
    const rateArg = rate ? [`rate=${rate}`] : [];
    const sinkModule = (
      await this.pactl(
        'load-module',
        'module-null-sink',
        `sink_name=${name}_in`,
        ...rateArg,
        `sink_properties=device.description=${name}_in`,
      )
    ).trim();
    const sourceModule = (
      await this.pactl(
        'load-module',
        'module-remap-source',
        `master=${name}_in.monitor`,
        `source_name=${name}`,
        ...rateArg,
        `source_properties="device.description='${description}'"`,
      )
    ).trim();
    this.mics.set(name, { sinkModule, sourceModule });
  }

  /** Takes the microphone away, as unplugging it would. */
  async removeMicrophone(name: string): Promise<void> {
    const mic = this.mics.get(name);
    if (!mic) return;
    this.mics.delete(name);
    await this.pactl('unload-module', mic.sourceModule);
    await this.pactl('unload-module', mic.sinkModule);
  }

  async setDefaultMicrophone(name: string): Promise<void> {
    await this.pactl('set-default-source', name);
  }

  /** Plays `wav` into microphone `name` (once, or in a loop until stopped); resolves when it started. */
  async play(name: string, wav: string, { loop = false } = {}): Promise<{ stop(): void; ended: Promise<void> }> {
    const once = () => {
      const child = spawn('paplay', ['-d', `${name}_in`, wav], { env: this.env, stdio: 'ignore', detached: true });
      this.players.add(child);
      return new Promise<void>((resolve) =>
        child.once('exit', () => {
          this.players.delete(child);
          resolve();
        }),
      );
    };
    const playing = async () => (await this.pactl('list', 'short', 'sink-inputs')).split('\n').filter(Boolean).length;
    const before = await playing();
    let stopped = false;
    const ended = (async () => {
      do await once();
      while (
        // A loop outliving its server would spawn players that fail at once, as fast as they can, for ever.
        loop &&
        !stopped &&
        !this.closed
      );
    })();
    // Started once the sink has an input playing into it.
    await waitFor(`playback into ${name}`, async () => ((await playing()) > before ? true : undefined));
    return {
      stop: () => {
        stopped = true;
        for (const p of this.players) kill(p);
      },
      ended,
    };
  }

  /** Descriptions of the sources the server offers (monitors of the sinks left out). */
  async sources(): Promise<string[]> {
    const text = await this.pactl('list', 'sources');
    return [...text.matchAll(/Description: (.*)/g)].map((m) => m[1]).filter((d) => !d.startsWith('Monitor of'));
  }

  private kill(): void {
    this.closed = true;
    for (const p of this.players) kill(p);
    kill(this.daemon);
  }

  async stop(): Promise<void> {
    this.kill();
    if (this.daemon.exitCode === null && this.daemon.signalCode === null) {
      await new Promise((r) => this.daemon.once('exit', r));
    }
  }
}

function kill(child: ChildProcess): void {
  if (child.pid === undefined || child.exitCode !== null || child.signalCode !== null) return;
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    /* already gone */
  }
}
