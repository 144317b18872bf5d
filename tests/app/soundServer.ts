// A sound server of the test's own, PulseAudio or PipeWire (with its session manager and its PulseAudio
// service), in the test home's runtime folder, where the app finds it as it would on a desktop. Never a
// system service, never the user's own. Each virtual microphone is a null sink that the test plays WAV
// files into and a source remapped from that sink's monitor, listed under its description.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import type { Home } from './harness';
import { waitFor } from './harness';
import { writeQuietBusConfig } from './sessionBus';

const run = promisify(execFile);

/** The servers every sound-server test runs against. */
export const SERVER_KINDS = ['pulseaudio', 'pipewire'] as const;
export type ServerKind = (typeof SERVER_KINDS)[number];

export interface MicrophoneOptions {
  /** The source's sample rate; 48 kHz when not given. */
  rate?: number;
}

interface Microphone {
  sinkModule: string;
  sourceModule: string;
}

// Every server still running is killed when the test process exits, whatever ended it.
const live = new Set<SoundServer>();
process.on('exit', () => live.forEach((s) => s.kill()));

export class SoundServer {
  private readonly mics = new Map<string, Microphone>();
  private readonly players = new Set<ChildProcess>();
  private closed = false;

  private constructor(
    readonly kind: ServerKind,
    private readonly daemons: ChildProcess[],
    readonly env: Record<string, string>,
    private log: string,
  ) {}

  /** Starts a server of `kind` for `home`, with one silent output. */
  static async start(home: Home, kind: ServerKind = 'pulseaudio'): Promise<SoundServer> {
    const runtime = join(home.root, 'runtime');
    const pulseHome = join(home.root, 'pulse');
    mkdirSync(pulseHome, { recursive: true });
    mkdirSync(runtime, { recursive: true, mode: 0o700 });
    // Clients must never start a server of their own (one that would outlive the test) when this one is gone.
    const clientConf = join(pulseHome, 'client.conf');
    writeFileSync(clientConf, 'autospawn = no\n');
    const env: Record<string, string> = {
      ...(process.env as Record<string, string>),
      HOME: join(home.root, 'home'),
      XDG_RUNTIME_DIR: runtime,
      XDG_CONFIG_HOME: home.configHome,
      XDG_STATE_HOME: join(home.root, 'state'),
      PULSE_CLIENTCONFIG: clientConf,
    };
    delete env.PULSE_SERVER;
    delete env.PIPEWIRE_REMOTE;
    const daemons: ChildProcess[] = [];
    const server = new SoundServer(kind, daemons, env, '');
    live.add(server);
    const spawnDaemon = (command: string, args: string[]) => {
      const child = spawn(command, args, { env, stdio: ['ignore', 'ignore', 'pipe'], detached: true });
      child.stderr!.on('data', (d: Buffer) => (server.log += d.toString()));
      daemons.push(child);
      return child;
    };
    const alive = () => {
      const dead = daemons.find((d) => d.exitCode !== null || d.signalCode !== null);
      if (dead) throw new Error(`${dead.spawnfile} exited with ${dead.exitCode ?? dead.signalCode}: ${server.log}`);
    };
    if (kind === 'pulseaudio') {
      const script = join(pulseHome, 'server.pa');
      writeFileSync(script, 'load-module module-native-protocol-unix\n');
      spawnDaemon('pulseaudio', [
        '-n',
        '-F',
        script,
        '--exit-idle-time=-1',
        '--daemonize=no',
        '--use-pid-file=no',
        '--log-target=stderr',
      ]);
    } else {
      // PipeWire's session manager needs a session bus: one of its own, in the same runtime folder, which
      // the app finds there too.
      const bus = join(runtime, 'bus');
      const busConfig = join(pulseHome, 'bus.conf');
      writeQuietBusConfig(busConfig, bus);
      spawnDaemon('dbus-daemon', [`--config-file=${busConfig}`, '--nofork', '--nopidfile']);
      env.DBUS_SESSION_BUS_ADDRESS = `unix:path=${bus}`;
      await waitFor('the session bus', async () => (alive(), existsSync(bus) ? true : undefined));
      spawnDaemon('pipewire', []);
      await waitFor('pipewire', async () => (alive(), existsSync(join(runtime, 'pipewire-0')) ? true : undefined));
      spawnDaemon('wireplumber', []);
      spawnDaemon('pipewire-pulse', []);
    }
    await waitFor('the sound server', async () => {
      alive();
      if (!existsSync(join(runtime, 'pulse', 'native'))) return undefined;
      await server.pactl('info');
      return true;
    });
    await server.pactl(
      'load-module',
      'module-null-sink',
      'sink_name=speakers',
      'sink_properties=device.description=Speakers',
    );
    await server.pactl('set-default-sink', 'speakers');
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
    // 48 kHz unless asked otherwise, as the recordings are, so only the rate tests resample.
    const rateArg = [`rate=${rate ?? 48000}`];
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

  /** Stops the server's processes where they are, as a stalled server is, until `thaw`. */
  freeze(): void {
    for (const d of this.daemons) signal(d, 'SIGSTOP');
  }

  thaw(): void {
    for (const d of this.daemons) signal(d, 'SIGCONT');
  }

  kill(): void {
    this.closed = true;
    live.delete(this);
    for (const p of this.players) kill(p);
    for (const d of this.daemons) kill(d);
  }

  /** Ends the server and its helpers, as a crash or a stop of the user's sound service would. */
  async stop(): Promise<void> {
    this.kill();
    await Promise.all(
      this.daemons
        .filter((d) => d.exitCode === null && d.signalCode === null)
        .map((d) => new Promise((r) => d.once('exit', r))),
    );
  }
}

function signal(child: ChildProcess, name: NodeJS.Signals): void {
  if (child.pid === undefined || child.exitCode !== null || child.signalCode !== null) return;
  try {
    process.kill(-child.pid, name);
  } catch {
    /* already gone */
  }
}

const kill = (child: ChildProcess) => signal(child, 'SIGKILL');
