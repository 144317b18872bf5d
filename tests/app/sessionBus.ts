// The configuration of a session bus of a test's own that starts nothing on demand: desktop services the
// bus would activate for the app (the portals, whose document portal mounts a FUSE folder in the runtime
// folder and outlives a killed test) stay away, as on a desktop without them.
import { writeFileSync } from 'node:fs';

/**
 * Writes the configuration to `path` for a bus listening on the socket `socket`; `services`, a folder of
 * .service files, holds the only services it starts.
 */
export function writeQuietBusConfig(path: string, socket: string, services?: string): void {
  writeFileSync(
    path,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=${socket}</listen>${services ? `\n  <servicedir>${services}</servicedir>` : ''}
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`,
  );
}
