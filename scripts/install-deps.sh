#!/usr/bin/env bash
# Installs what building and testing Murmelo needs on Debian 12: apt packages first, then npm ci.
# Cheap when everything is already there, so every make target can call it.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config clang clang-format
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev qt6-webchannel-dev qt6-webengine-dev-tools libqt6webenginecore6-bin
  qt6-svg-dev libsodium-dev libarchive-dev nlohmann-json3-dev libgtest-dev libgmock-dev zlib1g-dev
  libxcb1-dev libx11-dev libx11-xcb-dev
  # run: opening links with the default handler
  xdg-utils
  # run: colour glyphs for the sponsor icons
  fonts-noto-color-emoji
  # tests: browser, display, tray host, window manager, window inspection, audio fixtures, signatures
  chromium xvfb xauth openbox trayer x11-utils xdotool espeak-ng sox minisign fonts-dejavu-core
  # tests: the update tests' TLS certificate
  openssl
  # packaging: dependencies of the .deb (dpkg-shlibdeps) and checks of its desktop entry and metainfo
  dpkg-dev desktop-file-utils appstream
)
# For the tests: a sound server of their own (PulseAudio), whose virtual microphones the app meters as a
# user's. Not on a desktop whose sound server is PipeWire's PulseAudio service: the package would enable its
# own user service there and fight it for the sound socket; those tests are then skipped.
if ! dpkg-query -W -f='${Status}' pipewire-pulse 2>/dev/null | grep -q 'install ok installed'; then
  APT_PACKAGES+=(pulseaudio pulseaudio-utils)
fi
# Only for `make fuzz`: clang's libFuzzer and sanitizer runtimes.
if [ "${MURMELO_FUZZ_DEPS:-}" = 1 ]; then APT_PACKAGES+=(libclang-rt-14-dev); fi

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The machine image brings Node.js 20 with npm; only a bare system falls back to Debian's.
command -v npm >/dev/null || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing apt packages: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Vite needs Node.js 20.19+ or 22.12+; Debian 12's own is 18. Say so rather than fail deep inside the build.
if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number);
  process.exit((a === 20 && b >= 19) || (a === 22 && b >= 12) || a > 22 ? 0 : 1)'; then
  echo "Node.js $(node --version) is too old for the UI build: install Node.js 20.19+ or 22.12+ first." >&2
  exit 1
fi

# npm ci only when the lock changed since the last install.
stamp=node_modules/.murmelo-lock
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json "$stamp"
fi
