#!/usr/bin/env bash
# The README's commands on a machine that has never seen Murmelo: a clean Debian root made with
# debootstrap from the configured mirror (cached between runs) holding only what a desktop user has
# (git, make, sudo, certificates; no Node.js, compilers or Qt), a clone of HEAD in it, `make test`, then
# `make run` for 20 s under Xvfb until the wizard greets, then the .deb installed with apt into a second
# clean root and started there. Prints each step's time and result; exits non-zero when one failed.
#   FRESH_SUITE   Debian release (default bookworm)      FRESH_CACHE  cache of the base root
#   DEBIAN_MIRROR default: the first mirror of this machine's apt sources
#   FRESH_WORK    where the roots are made (default /var/tmp/murmelo-fresh); KEEP_ROOTS=1 keeps them
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
if [ "$(id -u)" -ne 0 ]; then exec sudo --preserve-env=FRESH_SUITE,FRESH_CACHE,DEBIAN_MIRROR,FRESH_WORK,KEEP_ROOTS "$0" "$@"; fi

suite=${FRESH_SUITE:-bookworm}
cache=${FRESH_CACHE:-/var/cache/murmelo-fresh}
work=${FRESH_WORK:-/var/tmp/murmelo-fresh}/$suite
sources_of() { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v '^[[:space:]]*#'; }
mirror=${DEBIAN_MIRROR:-$(sources_of | grep -oE '(https?://[^ ]+/debian)/?( |$)' | head -n1 | tr -d ' ')}
mirror=${mirror:-http://deb.debian.org/debian}
security=$(sources_of | grep -oE 'https?://[^ ]+/debian-security' | head -n1)
sha=$(git rev-parse HEAD)
# The desktop user's own tools; everything else must come from the README's commands.
base_packages=ca-certificates,git,make,sudo

echo "fresh check of $sha on Debian $suite from $mirror"
results=()
failed=0
# step NAME COMMAND...: runs it, prints its time and result, remembers both for the summary.
step() {
  local name=$1; shift
  local t0=$SECONDS
  echo; echo "==== $name"
  if "$@"; then local r=ok; else local r=FAILED; failed=$((failed + 1)); fi
  local dt=$((SECONDS - t0))
  printf '==== %s: %s in %dm%02ds\n' "$name" "$r" $((dt / 60)) $((dt % 60))
  results+=("$(printf '%-38s %-7s %dm%02ds' "$name" "$r" $((dt / 60)) $((dt % 60)))")
  [ "$r" = ok ]
}

mounted=()
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null; done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -R -l "${mounted[i]}" 2>/dev/null; done
  # Whatever the tests left mounted in the roots (a killed FUSE daemon's folder) would stop the removal.
  findmnt -rn -o TARGET | grep -E "^$work/(dev|user)/" | sort -r | while read -r m; do umount -l "$m"; done
  if [ "${KEEP_ROOTS:-}" != 1 ]; then rm -rf "$work/dev" "$work/user"; fi
}
trap cleanup EXIT

base_root() {
  local tar="$cache/$suite-base.tar"
  if [ -f "$tar" ]; then echo "base root from the cache: $tar"; return 0; fi
  command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null || return 1
  mkdir -p "$cache"
  local tmp="$cache/$suite-base.tmp"
  rm -rf "$tmp"
  debootstrap --include="$base_packages" "$suite" "$tmp" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/debootstrap.log"; return 1; }
  tar -C "$tmp" -cf "$tar.part" . && mv "$tar.part" "$tar" && rm -rf "$tmp"
}

# A fresh root from the cached base, with the machine's trust and name service, ready to chroot into.
new_root() {
  local root=$1
  rm -rf "$root"; mkdir -p "$root"
  tar -C "$root" -xpf "$cache/$suite-base.tar" || return 1
  {
    echo "deb $mirror $suite main"
    echo "deb $mirror $suite-updates main"
    [ -n "$security" ] && echo "deb $security $suite-security main"
  } >"$root/etc/apt/sources.list"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  # A managed desktop trusts its organisation's authorities (here the egress proxy's) before its first
  # download: the same local additions as this machine.
  cp -a /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/" 2>/dev/null
  # Daemons that packages would start belong to the machine, not to the chroot.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"; chmod +x "$root/usr/sbin/policy-rc.d"
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys" && mounted+=("$root/sys")
  mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev" && mounted+=("$root/dev")
  in_root "$root" update-ca-certificates >/dev/null
}

in_root() {
  local root=$1; shift
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

free_port() { node -e 's=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})'; }

# Starts Xvfb in the root: sets display and xvfb_pid. The number must be free here too: X's abstract
# sockets are shared with the machine.
start_xvfb() {
  local root=$1 n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "$root/tmp/.X$n-lock" ] || grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix || break
  done
  setsid chroot "$root" /usr/bin/Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  for _ in $(seq 100); do [ -e "$root/tmp/.X11-unix/X$n" ] && break; sleep 0.2; done
  display=":$n"
}

# Runs a command in the root in the background under Xvfb with DevTools on, and checks from here that
# the wizard greets within the time given and that the app still runs `stay` seconds after that.
wizard_check() {
  local root=$1 name=$2 wait=$3 stay=$4; shift 4
  local port pid
  start_xvfb "$root"
  port=$(free_port)
  setsid chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb DISPLAY="$display" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    QTWEBENGINE_REMOTE_DEBUGGING="127.0.0.1:$port" QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu" \
    QTWEBENGINE_DISABLE_SANDBOX=1 XDG_RUNTIME_DIR=/tmp "$@" >"$work/$name.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  local ok=0
  if node scripts/wizard-reached.mjs "$port" "$wait" "$work/$name-wizard.png"; then
    sleep "$stay"
    if kill -0 "$pid" 2>/dev/null; then echo "still running ${stay} s after the wizard"; else echo "ended early"; ok=1; fi
  else
    ok=1
  fi
  kill -- "-$pid" 2>/dev/null
  kill -- "-$xvfb_pid" 2>/dev/null
  tail -n 5 "$work/$name.log"
  return $ok
}

make_test() {
  in_root "$work/dev" bash -c 'cd /root/murmelo && make test' >"$work/make-test.log" 2>&1
  local rc=$?
  grep -E '^(not run: |FAILED)' "$work/make-test.log" | head -n 20
  echo "summary: $(grep -E '^[0-9]+ passed, [0-9]+ failed(, [0-9]+ skipped)?$' "$work/make-test.log" | tail -n 1)"
  return $rc
}

install_deb() {
  local deb
  deb=$(ls "$work/dev/root/murmelo/build/package/"murmelo_*.deb 2>/dev/null | head -n1)
  [ -n "$deb" ] || { echo "no .deb was built"; return 1; }
  cp "$deb" "$work/user/root/" || return 1
  echo "installing $(basename "$deb") with apt, and Xvfb as the desktop's display"
  in_root "$work/user" bash -c 'cd /root && apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install \
    -y -qq ./murmelo_*.deb xvfb >/root/apt.log 2>&1' ||
    { tail -n 20 "$work/user/root/apt.log"; return 1; }
  echo "installed: $(in_root "$work/user" dpkg-query -W -f='${Package} ${Version}' murmelo)"
}

prepare_dev() {
  new_root "$work/dev" || return 1
  git clone -q --no-hardlinks "$repo" "$work/dev/root/murmelo" && git -C "$work/dev/root/murmelo" checkout -q "$sha" ||
    return 1
  local what
  for what in node npm c++ qmake6 clang-format; do
    if in_root "$work/dev" sh -c "command -v $what" >/dev/null; then echo "$what is already there"; return 1; fi
  done
  echo "clone at $(git -C "$work/dev/root/murmelo" rev-parse --short HEAD); no node, npm, c++, Qt or clang-format"
}

prepare_user() {
  new_root "$work/user" && install_deb
}

mkdir -p "$work"
step "debootstrap $suite (cached)" base_root || exit 1
step "clean root, its trust, clone of HEAD" prepare_dev || exit 1
step "make deps (install)" in_root "$work/dev" bash -c 'cd /root/murmelo && make deps >/root/deps.log 2>&1 || { tail -n 30 /root/deps.log; exit 1; }; echo "Node.js used: $(PATH=.tools/bin:$PATH node --version)"; tail -n 3 /root/deps.log'
step "make build" in_root "$work/dev" bash -c 'cd /root/murmelo && make build >/root/build.log 2>&1 || { tail -n 30 /root/build.log; exit 1; }'
step "make test" make_test
step "make run: wizard, then 20 s" wizard_check "$work/dev" make-run 300 20 bash -c 'cd /root/murmelo && exec make run'
step "make deb" in_root "$work/dev" bash -c 'cd /root/murmelo && make deb >/root/deb.log 2>&1 && ls build/package/*.deb || { tail -n 30 /root/deb.log; exit 1; }'
step "second clean root: apt install .deb" prepare_user
step "installed murmelo: wizard, then 20 s" wizard_check "$work/user" deb-run 120 20 murmelo

echo
echo "Debian $suite, $sha"
printf '%s\n' "${results[@]}"
echo "screenshots: $work/make-run-wizard.png $work/deb-run-wizard.png"
[ "$failed" -eq 0 ]
