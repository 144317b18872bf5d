// A panel that shows tray icons through StatusNotifierItem, as KDE, GNOME's AppIndicator extension, Cinnamon
// and XFCE do: a session bus of the test's own with XFCE's panel on it (its status tray is the watcher and
// the host), and a client that reads the registered item and its exported menu over D-Bus as a panel does.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import dbus from 'dbus-next';
import { exited, killGroup, track, waitFor, type Display } from './harness';

const WATCHER = 'org.kde.StatusNotifierWatcher';
const ITEM = 'org.kde.StatusNotifierItem';
const MENU = 'com.canonical.dbusmenu';

// One panel along the top edge carrying the status tray alone; with it in place the panel asks no first-run
// question.
const PANEL_CONFIG = `<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
`;

/** XFCE's settings daemon, which lives in the multiarch library folder. */
function xfconfd(): string {
  for (const dir of readdirSync('/usr/lib')) {
    const path = join('/usr/lib', dir, 'xfce4', 'xfconf', 'xfconfd');
    if (existsSync(path)) return path;
  }
  throw new Error('xfconfd is not installed (the xfconf package)');
}

/** One pixmap of an item's icon: ARGB32 in network byte order, row by row. */
export interface Pixmap {
  width: number;
  height: number;
  argb: Buffer;
}

export interface MenuEntry {
  id: number;
  label: string;
  enabled: boolean;
  visible: boolean;
  type: string;
  children: number;
}

/** The session bus, and XFCE's panel on it when asked for. */
export class StatusBus {
  private panel?: ChildProcess;
  private client?: dbus.MessageBus;

  private constructor(
    private readonly root: string,
    readonly address: string,
    private readonly display: Display,
    private readonly procs: ChildProcess[],
  ) {}

  static async start(display: Display, opts: { panel: boolean }): Promise<StatusBus> {
    const root = mkdtempSync(join(tmpdir(), 'murmelo-sni-'));
    const runtime = join(root, 'runtime');
    mkdirSync(runtime, { mode: 0o700 });
    const socket = join(runtime, 'bus');
    const daemon = track(
      spawn('dbus-daemon', ['--session', '--nofork', '--nopidfile', `--address=unix:path=${socket}`], {
        stdio: 'ignore',
        detached: true,
      }),
    );
    const bus = new StatusBus(root, `unix:path=${socket}`, display, [daemon]);
    await waitFor('the session bus', async () => {
      if (daemon.exitCode !== null) throw new Error(`dbus-daemon exited with ${daemon.exitCode}`);
      return existsSync(socket) ? true : undefined;
    });
    await bus.names();
    if (opts.panel) await bus.startPanel();
    return bus;
  }

  /** The environment a program needs to find this bus. */
  env(): Record<string, string> {
    return { DBUS_SESSION_BUS_ADDRESS: this.address };
  }

  private panelEnv(): NodeJS.ProcessEnv {
    const config = join(this.root, 'config');
    const channel = join(config, 'xfce4', 'xfconf', 'xfce-perchannel-xml');
    mkdirSync(channel, { recursive: true });
    writeFileSync(join(channel, 'xfce4-panel.xml'), PANEL_CONFIG);
    return {
      ...process.env,
      DISPLAY: this.display.name,
      HOME: this.root,
      XDG_CONFIG_HOME: config,
      XDG_RUNTIME_DIR: join(this.root, 'runtime'),
      DBUS_SESSION_BUS_ADDRESS: this.address,
      // No accessibility bus: it would start daemons of its own beside the panel.
      NO_AT_BRIDGE: '1',
      GTK_A11Y: 'none',
    };
  }

  /** XFCE's settings daemon, then its panel; ready once the status tray's watcher has its name. */
  private async startPanel(): Promise<void> {
    const env = this.panelEnv();
    const opts = { env, stdio: 'ignore' as const, detached: true };
    this.procs.push(track(spawn(xfconfd(), [], opts)));
    await waitFor('the settings daemon', async () =>
      (await this.names()).includes('org.xfce.Xfconf') ? true : undefined,
    );
    this.panel = track(spawn('xfce4-panel', ['--sm-client-disable'], opts));
    this.procs.push(this.panel);
    await waitFor(
      'the status tray',
      async () => {
        if (this.panel!.exitCode !== null) throw new Error(`xfce4-panel exited with ${this.panel!.exitCode}`);
        const names = await this.names();
        if (!names.includes(WATCHER)) return undefined;
        const watcher = await (
          await this.bus().getProxyObject(WATCHER, '/StatusNotifierWatcher')
        ).getInterface('org.freedesktop.DBus.Properties');
        return (await watcher.Get(WATCHER, 'IsStatusNotifierHostRegistered')).value === true ? true : undefined;
      },
      30_000,
    );
  }

  /** Ends the panel, and with it the watcher and the host, as when a user removes the tray. */
  async stopPanel(): Promise<void> {
    for (const p of this.procs.splice(1).reverse()) {
      killGroup(p);
      await exited(p);
    }
    this.panel = undefined;
    await waitFor('the watcher gone', async () => ((await this.names()).includes(WATCHER) ? undefined : true));
  }

  bus(): dbus.MessageBus {
    if (!this.client) {
      this.client = dbus.sessionBus({ busAddress: this.address });
      // A lost connection fails the calls that wait on it; unhandled it would end the test run.
      this.client.on('error', () => undefined);
    }
    return this.client;
  }

  async names(): Promise<string[]> {
    const o = await this.bus().getProxyObject('org.freedesktop.DBus', '/org/freedesktop/DBus');
    return (await o.getInterface('org.freedesktop.DBus').ListNames()) as string[];
  }

  /** What the watcher lists: "service/path" or a bare service name. */
  async registered(): Promise<string[]> {
    const o = await this.bus().getProxyObject(WATCHER, '/StatusNotifierWatcher');
    const v = await o.getInterface('org.freedesktop.DBus.Properties').Get(WATCHER, 'RegisteredStatusNotifierItems');
    return v.value as string[];
  }

  /** The one item the watcher lists, once it lists one. */
  async item(): Promise<TrayItem> {
    const entry = await waitFor('the registered item', async () => {
      const all = await this.registered();
      if (all.length > 1) throw new Error(`more than one item: ${all.join(', ')}`);
      return all[0];
    });
    const slash = entry.indexOf('/');
    const service = slash < 0 ? entry : entry.slice(0, slash);
    const path = slash < 0 ? '/StatusNotifierItem' : entry.slice(slash);
    return new TrayItem(this.bus(), service, path);
  }

  async stop(): Promise<void> {
    this.client?.disconnect();
    for (const p of this.procs.reverse()) {
      killGroup(p);
      await exited(p);
    }
    rmSync(this.root, { recursive: true, force: true });
  }
}

/** A StatusNotifierItem and its DBusMenu, seen from the panel's side of the bus. */
export class TrayItem {
  constructor(
    private readonly bus: dbus.MessageBus,
    readonly service: string,
    readonly path: string,
  ) {}

  private async object(path: string): Promise<dbus.ProxyObject> {
    return this.bus.getProxyObject(this.service, path);
  }

  async property<T>(name: string): Promise<T> {
    const props = (await this.object(this.path)).getInterface('org.freedesktop.DBus.Properties');
    return (await props.Get(ITEM, name)).value as T;
  }

  /** The tooltip's title and text (icon name, icon pixmaps, title, text). */
  async toolTip(): Promise<{ title: string; text: string }> {
    const [, , title, text] = await this.property<[string, unknown, string, string]>('ToolTip');
    return { title, text };
  }

  /** The icon's pixmaps, largest first. */
  async iconPixmaps(): Promise<Pixmap[]> {
    const raw = await this.property<[number, number, Buffer][]>('IconPixmap');
    return raw.map(([width, height, argb]) => ({ width, height, argb })).sort((a, b) => b.width - a.width);
  }

  async activate(): Promise<void> {
    await (await this.object(this.path)).getInterface(ITEM).Activate(0, 0);
  }

  private async menu(): Promise<dbus.ClientInterface> {
    const path = await this.property<string>('Menu');
    return (await this.object(path)).getInterface(MENU);
  }

  /** The menu's top level as GetLayout answers it. */
  async menuEntries(): Promise<MenuEntry[]> {
    const [, layout] = (await (await this.menu()).GetLayout(0, -1, [])) as [number, LayoutNode];
    return layout[2].map((child) => {
      const [id, props, children] = child.value;
      const prop = <T>(key: string, fallback: T): T => (props[key] ? (props[key].value as T) : fallback);
      return {
        id,
        // Mnemonics are marked with an underscore in DBusMenu labels.
        label: prop('label', '').replace(/_(.)/g, '$1'),
        enabled: prop('enabled', true),
        visible: prop('visible', true),
        type: prop('type', 'standard'),
        children: children.length,
      };
    });
  }

  /** Sends the panel's "clicked" event to the entry labelled `label`, as a click in the panel's menu does. */
  async click(label: string): Promise<void> {
    const entry = (await this.menuEntries()).find((e) => e.label === label);
    if (!entry) throw new Error(`no menu entry "${label}"`);
    const menu = await this.menu();
    // A host announces the menu's opening before a click, as panels do.
    await menu.AboutToShow(0).catch(() => undefined);
    await menu.Event(entry.id, 'clicked', new dbus.Variant('i', 0), Math.floor(Date.now() / 1000) >>> 0);
  }
}

type LayoutNode = [number, Record<string, dbus.Variant>, dbus.Variant<LayoutNode>[]];

/** The pixel (r, g, b, a) of a pixmap. */
export function pixel(p: Pixmap, x: number, y: number): { r: number; g: number; b: number; a: number } {
  const at = (y * p.width + x) * 4;
  return { a: p.argb[at]!, r: p.argb[at + 1]!, g: p.argb[at + 2]!, b: p.argb[at + 3]! };
}
