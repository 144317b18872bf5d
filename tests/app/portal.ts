// A desktop that offers global shortcuts through the desktop portal, as xdg-desktop-portal's own tests run
// one: a session bus of the test's own, the real xdg-desktop-portal on it, and a small backend of ours for
// org.freedesktop.impl.portal.GlobalShortcuts that the portal finds through a test.portal file in
// XDG_DESKTOP_PORTAL_DIR (whose UseIn matches XDG_CURRENT_DESKTOP; newer portals read portals.conf). The
// backend records what it is asked and plays the user: it binds, refuses or cancels, rebinds, and presses.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import dbus from 'dbus-next';
import { exited, killGroup, track, waitFor } from './harness';
import { writeQuietBusConfig } from './sessionBus';

const PORTAL = '/usr/libexec/xdg-desktop-portal';
const BACKEND_NAME = 'org.freedesktop.impl.portal.MurmeloTest';
const DESKTOP = 'murmelo-test';
const PATH = '/org/freedesktop/portal/desktop';
const IMPL = 'org.freedesktop.impl.portal.GlobalShortcuts';

/**
 * How the backend answers: "bind" registers from BindShortcuts as Plasma 6.1+ and GNOME 48 do; "options"
 * only from CreateSession's `shortcuts` option as Plasma 5.27 does (and answers BindShortcuts with what that
 * option held); "refuse" and "cancel" answer BindShortcuts as a desktop that will not, or a user who closed
 * its dialog. "none" offers no GlobalShortcuts backend at all: the portal runs without the interface.
 */
export type Dialect = 'bind' | 'options' | 'refuse' | 'cancel' | 'none';

export interface ShortcutAsked {
  id: string;
  description?: string;
  preferred_trigger?: string;
}

export interface Call {
  method: 'CreateSession' | 'BindShortcuts' | 'ListShortcuts' | 'ConfigureShortcuts' | 'Close';
  session: string;
  appId?: string;
  options?: Record<string, unknown>;
  shortcuts?: ShortcutAsked[];
  parentWindow?: string;
}

type Vardict = Record<string, dbus.Variant>;

/**
 * A session bus in `root`/runtime that starts nothing on demand: the portal is started by the test, and
 * the services it would ask the bus for (the permission store, the document portal with its FUSE mount)
 * stay away, as a portal of a desktop without them runs.
 */
async function privateBus(root: string): Promise<{ daemon: ChildProcess; address: string }> {
  const socket = join(root, 'runtime', 'bus');
  const config = join(root, 'bus.conf');
  writeQuietBusConfig(config, socket);
  const daemon = track(
    spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--nopidfile'], {
      stdio: 'ignore',
      detached: true,
    }),
  );
  await waitFor('the session bus', async () => {
    if (daemon.exitCode !== null) throw new Error(`dbus-daemon exited with ${daemon.exitCode}`);
    return existsSync(socket) ? true : undefined;
  });
  return { daemon, address: `unix:path=${socket}` };
}

function plain(value: unknown): unknown {
  if (value instanceof dbus.Variant) return plain(value.value);
  if (Array.isArray(value)) return value.map(plain);
  if (value && typeof value === 'object') {
    return Object.fromEntries(Object.entries(value as Record<string, unknown>).map(([k, v]) => [k, plain(v)]));
  }
  return value;
}

function asked(list: unknown): ShortcutAsked[] {
  return (plain(list) as [string, Record<string, string>][]).map(([id, props]) => ({ id, ...props }));
}

/** What a desktop shows for a shortcuts-spec trigger such as "CTRL+SHIFT+m": "Ctrl+Shift+M". */
export function describeTrigger(trigger: string): string {
  const names: Record<string, string> = { CTRL: 'Ctrl', SHIFT: 'Shift', ALT: 'Alt', LOGO: 'Meta' };
  return trigger
    .split('+')
    .map((part) => names[part] ?? (part.length === 1 ? part.toUpperCase() : part))
    .join('+');
}

class SessionImpl extends dbus.interface.Interface {
  constructor(private readonly onClose: () => void) {
    super('org.freedesktop.impl.portal.Session');
  }
  Close(): void {
    this.onClose();
  }
  Closed(): Vardict {
    return {};
  }
}
SessionImpl.configureMembers({
  methods: { Close: { inSignature: '', outSignature: '' } },
  signals: { Closed: { signature: 'a{sv}' } },
  properties: {},
});

class ShortcutsImpl extends dbus.interface.Interface {
  constructor(private readonly desktop: PortalDesktop) {
    super(IMPL);
  }
  get version(): number {
    return 2;
  }
  CreateSession(_handle: string, session: string, appId: string, options: Vardict): [number, Vardict] {
    return this.desktop.createSession(_handle, session, appId, options);
  }
  BindShortcuts(
    _handle: string,
    session: string,
    shortcuts: unknown,
    parentWindow: string,
    options: Vardict,
  ): [number, Vardict] {
    return this.desktop.bindShortcuts(
      session,
      asked(shortcuts),
      parentWindow,
      plain(options) as Record<string, unknown>,
    );
  }
  ListShortcuts(_handle: string, session: string): [number, Vardict] {
    this.desktop.calls.push({ method: 'ListShortcuts', session });
    return [0, { shortcuts: this.desktop.boundVariant(session) }];
  }
  ConfigureShortcuts(session: string, parentWindow: string, options: Vardict): void {
    this.desktop.calls.push({
      method: 'ConfigureShortcuts',
      session,
      parentWindow,
      options: plain(options) as Record<string, unknown>,
    });
  }
  Activated(session: string, id: string, timestamp: bigint, options: Vardict): unknown[] {
    return [session, id, timestamp, options];
  }
  Deactivated(session: string, id: string, timestamp: bigint, options: Vardict): unknown[] {
    return [session, id, timestamp, options];
  }
  ShortcutsChanged(session: string, shortcuts: unknown): unknown[] {
    return [session, shortcuts];
  }
}
ShortcutsImpl.configureMembers({
  properties: { version: { signature: 'u', access: 'read' } },
  methods: {
    CreateSession: { inSignature: 'oosa{sv}', outSignature: 'ua{sv}' },
    BindShortcuts: { inSignature: 'ooa(sa{sv})sa{sv}', outSignature: 'ua{sv}' },
    ListShortcuts: { inSignature: 'oo', outSignature: 'ua{sv}' },
    ConfigureShortcuts: { inSignature: 'osa{sv}', outSignature: '' },
  },
  signals: {
    Activated: { signature: 'osta{sv}' },
    Deactivated: { signature: 'osta{sv}' },
    ShortcutsChanged: { signature: 'oa(sa{sv})' },
  },
});

export class PortalDesktop {
  /** Every call the portal passed on to the backend, in order. */
  readonly calls: Call[] = [];
  /** What the user bound, by session and shortcut id: the trigger's description. */
  private readonly bound = new Map<string, Map<string, string>>();
  /** The backend's Session objects, by path. */
  private readonly sessions = new Map<string, SessionImpl>();
  /** Triggers the "user" chooses instead of the preferred ones, by shortcut id. */
  readonly userTriggers = new Map<string, string>();
  private iface?: ShortcutsImpl;
  private backendBus?: dbus.MessageBus;
  private portal?: ChildProcess;
  private log = '';

  private constructor(
    private readonly root: string,
    readonly address: string,
    private readonly daemon: ChildProcess,
    readonly dialect: Dialect,
  ) {}

  static async start(dialect: Dialect): Promise<PortalDesktop> {
    const root = mkdtempSync(join(tmpdir(), 'murmelo-portal-'));
    const runtime = join(root, 'runtime');
    mkdirSync(runtime, { mode: 0o700 });
    const portals = join(root, 'portals');
    mkdirSync(portals);
    if (dialect !== 'none') {
      writeFileSync(
        join(portals, 'test.portal'),
        `[portal]\nDBusName=${BACKEND_NAME}\nInterfaces=${IMPL};\nUseIn=${DESKTOP}\n`,
      );
    }
    writeFileSync(join(portals, `${DESKTOP}-portals.conf`), `[preferred]\ndefault=test\n`);
    const env = PortalDesktop.envFor(root, portals);
    const { daemon, address } = await privateBus(root);
    const desktop = new PortalDesktop(root, address, daemon, dialect);
    try {
      if (dialect !== 'none') await desktop.startBackend();
      await desktop.startPortal(env);
    } catch (e) {
      await desktop.stop();
      throw e;
    }
    return desktop;
  }

  private static envFor(root: string, portals: string): NodeJS.ProcessEnv {
    return {
      PATH: process.env['PATH'],
      HOME: root,
      XDG_RUNTIME_DIR: join(root, 'runtime'),
      XDG_CONFIG_HOME: join(root, 'config'),
      XDG_DATA_HOME: join(root, 'data'),
      XDG_CURRENT_DESKTOP: DESKTOP,
      XDG_DESKTOP_PORTAL_DIR: portals,
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(root, 'runtime', 'bus')}`,
    };
  }

  /** What the app needs to find this desktop's bus. */
  env(): Record<string, string> {
    return { DBUS_SESSION_BUS_ADDRESS: this.address, XDG_CURRENT_DESKTOP: DESKTOP };
  }

  portalLog(): string {
    return this.log;
  }

  private async startBackend(): Promise<void> {
    const bus = dbus.sessionBus({ busAddress: this.address });
    bus.on('error', () => undefined);
    this.backendBus = bus;
    this.iface = new ShortcutsImpl(this);
    bus.export(PATH, this.iface);
    await bus.requestName(BACKEND_NAME, 0);
  }

  private async startPortal(env: NodeJS.ProcessEnv): Promise<void> {
    const portal = track(
      spawn(PORTAL, ['--replace', '--verbose'], { env, stdio: ['ignore', 'pipe', 'pipe'], detached: true }),
    );
    portal.stdout!.on('data', (d: Buffer) => (this.log += d.toString()));
    portal.stderr!.on('data', (d: Buffer) => (this.log += d.toString()));
    this.portal = portal;
    const client = dbus.sessionBus({ busAddress: this.address });
    client.on('error', () => undefined);
    try {
      await waitFor(
        'the portal on the bus',
        async () => {
          if (portal.exitCode !== null) throw new Error(`xdg-desktop-portal exited: ${this.log}`);
          const o = await client.getProxyObject('org.freedesktop.DBus', '/org/freedesktop/DBus');
          const names = (await o.getInterface('org.freedesktop.DBus').ListNames()) as string[];
          return names.includes('org.freedesktop.portal.Desktop') ? true : undefined;
        },
        30_000,
      );
    } finally {
      client.disconnect();
    }
  }

  createSession(_handle: string, session: string, appId: string, options: Vardict): [number, Vardict] {
    const opts = plain(options) as Record<string, unknown>;
    this.calls.push({ method: 'CreateSession', session, appId, options: opts });
    this.bound.set(session, new Map());
    if (this.dialect === 'options' && Array.isArray(opts['shortcuts'])) {
      this.register(session, asked(options['shortcuts']!.value));
    }
    // A session path comes back when the app starts a new session under its fixed token.
    const earlier = this.sessions.get(session);
    if (earlier) this.backendBus!.unexport(session, earlier);
    const impl = new SessionImpl(() => {
      this.calls.push({ method: 'Close', session });
      this.bound.delete(session);
      this.backendBus!.unexport(session, impl);
      this.sessions.delete(session);
    });
    this.sessions.set(session, impl);
    this.backendBus!.export(session, impl);
    // Debian's portal passes on the session's shortcuts from this answer, as Plasma 5.27 gives them.
    return [0, { shortcuts: this.boundVariant(session) }];
  }

  bindShortcuts(
    session: string,
    shortcuts: ShortcutAsked[],
    parentWindow: string,
    options: Record<string, unknown>,
  ): [number, Vardict] {
    this.calls.push({ method: 'BindShortcuts', session, shortcuts, parentWindow, options });
    if (this.dialect === 'refuse') return [2, {}];
    if (this.dialect === 'cancel') return [1, {}];
    if (this.dialect === 'bind') this.register(session, shortcuts);
    return [0, { shortcuts: this.boundVariant(session) }];
  }

  private register(session: string, shortcuts: ShortcutAsked[]): void {
    const map = this.bound.get(session) ?? new Map<string, string>();
    for (const s of shortcuts) {
      map.set(s.id, this.userTriggers.get(s.id) ?? describeTrigger(s.preferred_trigger ?? ''));
    }
    this.bound.set(session, map);
  }

  boundVariant(session: string): dbus.Variant {
    const entries = [...(this.bound.get(session) ?? new Map<string, string>())].map(([id, trigger]) => [
      id,
      { trigger_description: new dbus.Variant('s', trigger) },
    ]);
    return new dbus.Variant('a(sa{sv})', entries);
  }

  /** The shortcut ids bound in the one open session, and that session. */
  openSession(): { session: string; ids: string[] } | undefined {
    const open = [...this.bound.entries()].filter(([, m]) => m.size > 0);
    if (open.length !== 1) return undefined;
    const [session, map] = open[0]!;
    return { session, ids: [...map.keys()] };
  }

  /** The user pressed (and let go of) the shortcut bound under this id. */
  press(id: string, release = true): void {
    const open = this.openSession();
    if (!open || !open.ids.includes(id)) throw new Error(`no open session binds ${id}`);
    const now = BigInt(Date.now());
    this.iface!.Activated(open.session, id, now, {});
    if (release) this.iface!.Deactivated(open.session, id, now + 80n, {});
  }

  /** The user bound the shortcut to another trigger in the desktop's settings. */
  rebind(id: string, trigger: string): void {
    const open = this.openSession();
    if (!open) throw new Error('no open session');
    this.bound.get(open.session)!.set(id, trigger);
    this.iface!.ShortcutsChanged(open.session, this.boundVariant(open.session).value);
  }

  /**
   * Whether the portal passes CreateSession's `shortcuts` option on to the backend, as the portals of
   * Plasma 5.27's day did (Debian 12's 1.16); later ones pass only the tokens. Asked with a session of the
   * test's own, closed and forgotten before the answer.
   */
  async passesSessionShortcuts(): Promise<boolean> {
    const client = dbus.sessionBus({ busAddress: this.address });
    client.on('error', () => undefined);
    try {
      const portal = await client.getProxyObject('org.freedesktop.portal.Desktop', PATH);
      await portal.getInterface('org.freedesktop.portal.GlobalShortcuts').CreateSession({
        handle_token: new dbus.Variant('s', 'probe'),
        session_handle_token: new dbus.Variant('s', 'probe'),
        shortcuts: new dbus.Variant('a(sa{sv})', [['probe', { description: new dbus.Variant('s', 'Probe') }]]),
      });
      const created = await waitFor('the probe session', async () =>
        this.calls.find((c) => c.method === 'CreateSession' && c.session.endsWith('/probe')),
      );
      await client.call(
        new dbus.Message({
          destination: 'org.freedesktop.portal.Desktop',
          path: created.session,
          interface: 'org.freedesktop.portal.Session',
          member: 'Close',
        }),
      );
      await waitFor('the probe session closed', async () =>
        this.calls.find((c) => c.method === 'Close' && c.session === created.session),
      );
      for (let i = this.calls.length - 1; i >= 0; i--) {
        if (this.calls[i]!.session === created.session) this.calls.splice(i, 1);
      }
      return Array.isArray(created.options?.['shortcuts']);
    } finally {
      client.disconnect();
    }
  }

  /** The portal goes away, as when it crashes. */
  async endPortal(): Promise<void> {
    if (!this.portal) return;
    killGroup(this.portal);
    await exited(this.portal);
  }

  async stop(): Promise<void> {
    // The portal first: a call it still passes on would be answered on a closed connection, which
    // dbus-next throws about after the test has ended.
    if (this.portal) {
      killGroup(this.portal);
      await exited(this.portal);
    }
    this.backendBus?.disconnect();
    killGroup(this.daemon);
    await exited(this.daemon);
    rmSync(this.root, { recursive: true, force: true });
  }
}

/**
 * A newer portal than Debian's, in place of xdg-desktop-portal: version 2 of the interface (the desktop's
 * own dialog, ConfigureShortcuts) and the host registry of 1.21 and later, which must hear the app id
 * before any other call. It answers each request on its Request object before the method call's own
 * reply, as a portal may, so only an app that listened on the predicted path first hears the answer.
 */
export class NewerPortal {
  /** Every call, portal and registry alike, in the order they came, with the connection that made it. */
  readonly calls: { member: string; body: unknown[]; sender: string }[] = [];
  private session = '';

  private constructor(
    private readonly root: string,
    readonly address: string,
    private readonly daemon: ChildProcess,
    private readonly bus: dbus.MessageBus,
  ) {}

  static async start(): Promise<NewerPortal> {
    const root = mkdtempSync(join(tmpdir(), 'murmelo-newer-portal-'));
    const runtime = join(root, 'runtime');
    mkdirSync(runtime, { mode: 0o700 });
    const { daemon, address } = await privateBus(root);
    const bus = dbus.sessionBus({ busAddress: address });
    bus.on('error', () => undefined);
    const portal = new NewerPortal(root, address, daemon, bus);
    bus.addMethodHandler((msg: dbus.Message) => portal.handle(msg));
    await bus.requestName('org.freedesktop.portal.Desktop', 0);
    return portal;
  }

  env(): Record<string, string> {
    return { DBUS_SESSION_BUS_ADDRESS: this.address, XDG_CURRENT_DESKTOP: DESKTOP };
  }

  private reply(msg: dbus.Message, signature = '', body: unknown[] = []): void {
    this.bus.send(dbus.Message.newMethodReturn(msg, signature, body));
  }

  private respond(path: string, results: Vardict): void {
    this.bus.send(
      new dbus.Message({
        type: dbus.MessageType.SIGNAL,
        path,
        interface: 'org.freedesktop.portal.Request',
        member: 'Response',
        signature: 'ua{sv}',
        body: [0, results],
      }),
    );
  }

  private signal(member: string, signature: string, body: unknown[]): void {
    this.bus.send(
      new dbus.Message({
        type: dbus.MessageType.SIGNAL,
        path: PATH,
        interface: 'org.freedesktop.portal.GlobalShortcuts',
        member,
        signature,
        body,
      }),
    );
  }

  private handle(msg: dbus.Message): boolean {
    if (!msg.path?.startsWith(PATH)) return false;
    const sender = (msg.sender ?? '').slice(1).replace(/\./g, '_');
    const body = msg.body as unknown[];
    const from = msg.sender ?? '';
    this.calls.push({ member: `${msg.interface}.${msg.member}`, body: plain(body) as unknown[], sender: from });
    switch (`${msg.interface}.${msg.member}`) {
      case 'org.freedesktop.host.portal.Registry.Register':
        // The registry refuses a connection that has already spoken to a portal.
        if (this.calls.filter((c) => c.sender === from).length > 1) {
          // (dbus-next's types have newError take a text; it takes the message it answers.)
          const call = msg as unknown as string;
          this.bus.send(dbus.Message.newError(call, 'org.freedesktop.portal.Error.Failed', 'too late'));
          return true;
        }
        this.reply(msg);
        return true;
      case 'org.freedesktop.DBus.Properties.Get':
        if (body[0] === 'org.freedesktop.portal.GlobalShortcuts' && body[1] === 'version') {
          this.reply(msg, 'v', [new dbus.Variant('u', 2)]);
          return true;
        }
        return false;
      case 'org.freedesktop.portal.GlobalShortcuts.CreateSession': {
        const options = plain(body[0]) as Record<string, string>;
        const request = `${PATH}/request/${sender}/${options['handle_token']}`;
        this.session = `${PATH}/session/${sender}/${options['session_handle_token']}`;
        // Newer portals answer the handle as an object path.
        this.respond(request, { session_handle: new dbus.Variant('o', this.session) });
        this.reply(msg, 'o', [request]);
        return true;
      }
      case 'org.freedesktop.portal.GlobalShortcuts.BindShortcuts': {
        const options = plain(body[3]) as Record<string, string>;
        const request = `${PATH}/request/${sender}/${options['handle_token']}`;
        const bound = asked(body[1]).map((s) => [
          s.id,
          // Spelled its own way, so that what shows is known to come from this answer.
          {
            trigger_description: new dbus.Variant(
              's',
              describeTrigger(s.preferred_trigger ?? '').replace('Ctrl', 'Control'),
            ),
          },
        ]);
        this.respond(request, { shortcuts: new dbus.Variant('a(sa{sv})', bound) });
        this.reply(msg, 'o', [request]);
        return true;
      }
      case 'org.freedesktop.portal.GlobalShortcuts.ConfigureShortcuts':
      case 'org.freedesktop.portal.Session.Close':
        this.reply(msg);
        return true;
      default:
        return false;
    }
  }

  /** The calls of one member, by the member's last name ("Register", "BindShortcuts"). */
  called(member: string): unknown[][] {
    return this.calls.filter((c) => c.member.endsWith(`.${member}`)).map((c) => c.body);
  }

  press(id: string): void {
    const now = BigInt(Date.now());
    this.signal('Activated', 'osta{sv}', [this.session, id, now, {}]);
    this.signal('Deactivated', 'osta{sv}', [this.session, id, now + 80n, {}]);
  }

  async stop(): Promise<void> {
    this.bus.disconnect();
    killGroup(this.daemon);
    await exited(this.daemon);
    rmSync(this.root, { recursive: true, force: true });
  }
}
