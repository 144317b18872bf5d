// What a screen reader gets: a D-Bus session of the test's own with the accessibility bus (at-spi2-core's
// bus launcher, started by D-Bus activation as on a desktop), accessibility switched on as a screen reader
// switches it on (org.a11y.Status.IsEnabled), and the accessible tree read over AT-SPI with gdbus.
import { spawn, type ChildProcess } from 'node:child_process';
import { execFile } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { exited, killGroup, track, waitFor } from './harness';
import { writeQuietBusConfig } from './sessionBus';

const A11Y_SERVICE = '/usr/share/dbus-1/services/org.a11y.Bus.service';

const run = promisify(execFile);

export interface AccessibleNode {
  name: string;
  role: string;
  description: string;
  /** The bus name and object path that reach it. */
  ref: [string, string];
  children: AccessibleNode[];
}

export class AccessibilityBus {
  private constructor(
    private readonly daemon: ChildProcess,
    private readonly dir: string,
    /** The session bus the app is started on (DBUS_SESSION_BUS_ADDRESS). */
    readonly session: string,
    /** The accessibility bus that AT-SPI speaks on. */
    readonly a11y: string,
  ) {}

  /**
   * Starts the session with its bus launcher on `display`, as a desktop session starts it: the launcher also
   * names its bus on the display's root window, where Qt 6.8 looks for it.
   */
  static async start(display: string): Promise<AccessibilityBus> {
    const dir = mkdtempSync(join(tmpdir(), 'murmelo-atspi-'));
    const session = `unix:path=${join(dir, 'bus')}`;
    // The bus starts the accessibility bus's launcher and nothing else.
    const services = join(dir, 'services');
    mkdirSync(services);
    copyFileSync(A11Y_SERVICE, join(services, 'org.a11y.Bus.service'));
    writeQuietBusConfig(join(dir, 'bus.conf'), join(dir, 'bus'), services);
    const daemon = track(
      spawn('dbus-daemon', [`--config-file=${join(dir, 'bus.conf')}`, '--nofork'], {
        stdio: 'ignore',
        detached: true,
        env: { ...process.env, XDG_RUNTIME_DIR: dir, DISPLAY: display },
      }),
    );
    const call = (...args: string[]) => run('gdbus', ['call', '--address', session, ...args]);
    const address = await waitFor('the accessibility bus', async () => {
      const { stdout } = await call(
        '--dest',
        'org.a11y.Bus',
        '--object-path',
        '/org/a11y/bus',
        '--method',
        'org.a11y.Bus.GetAddress',
      ).catch(() => ({ stdout: '' }));
      return /\('(.+)',\)/.exec(stdout.trim())?.[1];
    });
    await call(
      '--dest',
      'org.a11y.Bus',
      '--object-path',
      '/org/a11y/bus',
      '--method',
      'org.freedesktop.DBus.Properties.Set',
      'org.a11y.Status',
      'IsEnabled',
      '<true>',
    );
    return new AccessibilityBus(daemon, dir, session, address);
  }

  private async call(ref: [string, string], method: string, ...args: string[]): Promise<string> {
    const { stdout } = await run('gdbus', [
      'call',
      '--address',
      this.a11y,
      '--dest',
      ref[0],
      '--object-path',
      ref[1],
      '--method',
      method,
      ...args,
    ]);
    return stdout.trim();
  }

  private async property(ref: [string, string], name: string): Promise<string> {
    const out = await this.call(ref, 'org.freedesktop.DBus.Properties.Get', 'org.a11y.atspi.Accessible', name);
    return /^\(<'(.*)'>,\)$/s.exec(out)?.[1] ?? '';
  }

  private async children(ref: [string, string]): Promise<[string, string][]> {
    const out = await this.call(ref, 'org.a11y.atspi.Accessible.GetChildren');
    // gdbus names the type of the first element only.
    return [...out.matchAll(/\('([^']+)', (?:objectpath )?'([^']+)'\)/g)].map((m) => [m[1]!, m[2]!]);
  }

  /** The tree under `ref`, `depth` levels deep. */
  async tree(ref: [string, string], depth = 8): Promise<AccessibleNode> {
    const [name, description, role] = await Promise.all([
      this.property(ref, 'Name'),
      this.property(ref, 'Description'),
      this.call(ref, 'org.a11y.atspi.Accessible.GetRoleName').then((o) => /^\('(.*)',\)$/.exec(o)?.[1] ?? ''),
    ]);
    const kids = depth > 0 ? await this.children(ref) : [];
    const children: AccessibleNode[] = [];
    for (const k of kids) children.push(await this.tree(k, depth - 1));
    return { name, role, description, ref, children };
  }

  /** The application named `name` among those the registry lists. */
  async application(name: string): Promise<AccessibleNode | undefined> {
    const root: [string, string] = ['org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root'];
    for (const app of await this.children(root)) if ((await this.property(app, 'Name')) === name) return this.tree(app);
    return undefined;
  }

  /** Runs the accessible's first action (a button's press), as a screen reader's "activate" does. */
  async press(node: AccessibleNode): Promise<void> {
    await this.call(node.ref, 'org.a11y.atspi.Action.DoAction', '0');
  }

  async stop(): Promise<void> {
    killGroup(this.daemon);
    await exited(this.daemon);
    // The bus launcher and its bus were started by D-Bus activation and end with the session bus.
    rmSync(this.dir, { recursive: true, force: true });
  }
}

/** Every node of the tree, depth first. */
export function allNodes(node: AccessibleNode): AccessibleNode[] {
  return [node, ...node.children.flatMap(allNodes)];
}

/** The tree as a screen reader lists it: one "role: name (description)" line per node, indented. */
export function treeText(node: AccessibleNode, indent = ''): string {
  const line = `${indent}${node.role}: ${node.name}${node.description ? ` (${node.description})` : ''}`;
  return [line, ...node.children.map((c) => treeText(c, indent + '  '))].join('\n');
}
