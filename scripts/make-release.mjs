#!/usr/bin/env node
// The maker's release tool: from an installed bundle (the folder `cmake --install build --prefix DIR`
// fills: bin/murmelo, share/murmelo/version, and the desktop entry, icons and metainfo under share/) it
// makes the gzip tar, signs it with minisign and writes the release description the update check reads.
//
//   node scripts/make-release.mjs --tree DIR --key minisign.key --url-base https://host/downloads --out OUT
//        [--notes TEXT] [--os linux] [--arch x86_64] [--allow-test-build]
//   node scripts/make-release.mjs --print-pubkey minisign.pub   # the value of MURMELO_UPDATE_PUBKEY
//
// The version comes from the bundle itself (share/murmelo/version), so the description never offers a
// number the archive does not hold. The signature's trusted comment names the version and the platform in the
// format the updater reads back (host/src/update/trusted_comment.h). A build whose updater trusts a test
// certificate authority is refused unless --allow-test-build says it is for a test. Writes OUT/murmelo-VERSION-OS-ARCH.tar.gz, its .minisig and
// OUT/release.json. Programs run with separate arguments, never through a shell.
import { execFileSync } from 'node:child_process';
import { lstatSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { arch as nodeArch } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const SEMVER =
  /^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(-[0-9A-Za-z-]+(\.[0-9A-Za-z-]+)*)?(\+[0-9A-Za-z-]+(\.[0-9A-Za-z-]+)*)?$/;
const ARCH = { x64: 'x86_64', arm64: 'aarch64', ia32: 'i686', arm: 'armv7' };

function fail(message) {
  console.error(`make-release: ${message}`);
  process.exit(1);
}

const { values } = parseArgs({
  options: {
    tree: { type: 'string' },
    key: { type: 'string' },
    'url-base': { type: 'string' },
    out: { type: 'string' },
    notes: { type: 'string', default: '' },
    os: { type: 'string', default: 'linux' },
    arch: { type: 'string', default: ARCH[nodeArch()] ?? nodeArch() },
    'print-pubkey': { type: 'string' },
    'allow-test-build': { type: 'boolean', default: false },
  },
});

/** The trusted comment's format, from the one place the updater reads it from too. */
function trustedCommentFormat() {
  const header = join(dirname(fileURLToPath(import.meta.url)), '../host/src/update/trusted_comment.h');
  const found = /kTrustedCommentFormat = "([^"]*)"/.exec(readFileSync(header, 'utf8'));
  if (!found || !found[1].includes('{version}') || !found[1].includes('{platform}'))
    fail(`${header} states no trusted comment format`);
  return found[1];
}

if (values['print-pubkey']) {
  console.log(readFileSync(values['print-pubkey']).toString('base64'));
  process.exit(0);
}
for (const name of ['tree', 'key', 'url-base', 'out']) if (!values[name]) fail(`--${name} is required`);

const tree = resolve(values.tree);
const versionFile = join(tree, 'share/murmelo/version');
let version;
try {
  version = readFileSync(versionFile, 'utf8').trim();
} catch {
  fail(`${tree} is not an installed bundle: ${versionFile} is missing`);
}
if (!SEMVER.test(version)) fail(`the bundle's version "${version}" is not a semantic version`);
try {
  if (!(lstatSync(join(tree, 'bin/murmelo')).mode & 0o111)) fail('bin/murmelo is not executable');
} catch {
  fail(`${tree} has no bin/murmelo`);
}

// The updater replaces only a folder that holds these names alone (installed_bundle in
// host/src/update/bundle_install_linux.cpp): a tree with anything else would install once and never update.
const OWN = { '.': ['bin', 'share'], bin: ['murmelo'], share: ['murmelo', 'applications', 'icons', 'metainfo'] };
for (const [dir, names] of Object.entries(OWN)) {
  let found = [];
  try {
    found = readdirSync(join(tree, dir));
  } catch {
    /* an absent share/ is checked by the version file above */
  }
  const foreign = found.filter((name) => !names.includes(name));
  if (foreign.length)
    fail(`${join(tree, dir)} holds ${foreign.join(', ')}: only ${names.join(', ')} belong in a bundle`);
}

// The installer takes files and folders only; anything else would make every user's update fail.
(function walk(dir) {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    const st = lstatSync(path);
    if (st.isDirectory()) walk(path);
    else if (!st.isFile()) fail(`${path} is neither a file nor a folder: the updater would refuse the archive`);
  }
})(tree);

// The build states its kind in its bytes (host/src/build_settings.cpp.in).
if (readFileSync(join(tree, 'bin/murmelo')).includes('murmelo-build-kind:test-trust')) {
  if (!values['allow-test-build'])
    fail(
      'bin/murmelo is a test build whose updater trusts a test certificate authority (MURMELO_UPDATE_TEST_CA): it must not be released',
    );
  console.error(
    'make-release: WARNING: packaging a TEST BUILD that trusts a test certificate authority (--allow-test-build)',
  );
}

const out = resolve(values.out);
mkdirSync(out, { recursive: true });
const platform = `${values.os}-${values.arch}`;
const archiveName = `murmelo-${version}-${platform}.tar.gz`;
const archive = join(out, archiveName);
execFileSync(
  'tar',
  [
    '--create',
    '--gzip',
    '--file',
    archive,
    '--owner=0',
    '--group=0',
    '--numeric-owner',
    '--sort=name',
    '--directory',
    dirname(tree),
    basename(tree),
  ],
  { stdio: 'inherit' },
);
const signature = `${archive}.minisig`;
// A key with a password makes minisign ask for it on the terminal.
execFileSync(
  'minisign',
  [
    '-S',
    '-s',
    resolve(values.key),
    '-m',
    archive,
    '-x',
    signature,
    '-t',
    trustedCommentFormat().replace('{version}', version).replace('{platform}', `${platform}-tar`),
  ],
  { stdio: 'inherit' },
);

const description = {
  version,
  notes: values.notes,
  pub_date: new Date().toISOString().replace(/\.\d{3}Z$/, 'Z'),
  platforms: {
    [`${platform}-tar`]: {
      url: `${values['url-base'].replace(/\/+$/, '')}/${encodeURIComponent(archiveName)}`,
      signature: readFileSync(signature).toString('base64'),
      size: lstatSync(archive).size,
    },
  },
};
writeFileSync(join(out, 'release.json'), JSON.stringify(description, null, 2) + '\n');
console.log(`${archive}\n${signature}\n${join(out, 'release.json')}`);
