#!/usr/bin/env bash
# Runs every suite (format, types, C++ units, UI units, browser, real app) and ends with one
# summary line "N passed, N failed" (", N skipped" when a test was skipped on purpose, each listed with
# its reason). Exits non-zero when anything failed. A suite that cannot run, a suite with no tests and a
# test that did not run each count as a failure with its reason: a count that leaves them out reads green.
#   BUILD_DIR  the build folder (the Makefile's; default build), also handed to the app tests
#   SUITES     the suites to run, separated by blanks (default all: format typecheck ctest ui browser app)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# The pinned clang-format (and Node.js, where the system's is too old) that the install step fetched.
case ":$PATH:" in *":$root/.tools/bin:"*) ;; *) PATH="$root/.tools/bin:$PATH" ;; esac
build_dir=${BUILD_DIR:-build}
case $build_dir in /*) ;; *) build_dir="$root/$build_dir" ;; esac
export BUILD_DIR="$build_dir"
all_suites="format typecheck ctest ui browser app"
suites=${SUITES:-$all_suites}
for s in $suites; do
  case " $all_suites " in *" $s "*) ;; *) echo "unknown suite '$s' (known: $all_suites)" >&2; exit 2 ;; esac
done
out="$build_dir/test-results"
rm -rf "$out"; mkdir -p "$out"

passed=0; failed=0; skipped=0
add() { passed=$((passed + $1)); failed=$((failed + $2)); skipped=$((skipped + ${3:-0})); }
wanted() { case " $suites " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }

not_run=()
skips=()
# A suite whose precondition is missing: one failure, and its reason again above the summary.
cannot_run() {
  echo "FAILED: $1 cannot run: $2"
  not_run+=("$1: $2")
  add 0 1
}

# A check that is one command: one pass or one failure.
check() {
  local name=$1; shift
  echo "== $name"
  if "$@"; then add 1 0; else echo "FAILED: $name"; add 0 1; fi
}

# A suite's report read by test-results.mjs: its counts, then the tests that did not run and the
# intended skips, each with its reason. A report that cannot be read is one failure.
tally() {
  local name=$1 tally p f s kind line
  if ! tally=$(node scripts/test-results.mjs "${@:2}"); then
    echo "FAILED: $name: its report cannot be read"; not_run+=("$name: unreadable report"); add 0 1; return
  fi
  read -r p f s <<<"${tally%%$'\n'*}"
  add "$p" "$f" "$s"
  while IFS=$'\t' read -r kind line; do
    case $kind in
      "not run") not_run+=("$name: $line") ;;
      skipped) skips+=("$name: $line") ;;
    esac
  done < <(tail -n +2 <<<"$tally")
}

# A vitest suite: counts come from its JSON report; a run that reports nothing is one failure.
vitest_suite() {
  local name=$1 script=$2
  echo "== $name"
  rm -f "$out/$name.json"
  npm run --silent "$script" -- --reporter=default --reporter=json --outputFile="$out/$name.json"
  local rc=$?
  if [ -f "$out/$name.json" ]; then
    tally "$name" vitest "$out/$name.json" "$rc"
  else
    cannot_run "$name" "vitest produced no report (exit status $rc)"
  fi
}

if wanted format; then
  clang_sources=$(git ls-files 'host/*.cpp' 'host/*.h' 'host/*.hpp' 'host/*.mm' 2>/dev/null)
  if ! command -v clang-format >/dev/null; then
    cannot_run format "no clang-format on PATH (scripts/install-deps.sh installs it)"
  elif [ -n "$clang_sources" ]; then
    # shellcheck disable=SC2086
    check format clang-format --dry-run --Werror $clang_sources
  fi
  # The UI, app-test, bench and script sources: Prettier, pinned in package.json, configured in .prettierrc.json.
  check format-ui npx --no-install prettier --check --log-level warn .
fi
wanted typecheck && check typecheck npm run --silent typecheck
# No UI module imports itself round a circle, nor does a folder, but for the three that compose the window
# (the shell lays out views and flows, which save the settings through it).
wanted typecheck && check import-circles node scripts/import-circles.mjs

# The Windows files that need no Qt (the audio back ends among them), through the cross compiler: they
# are built nowhere else here, and a typo or a missing header must not wait for a Windows machine.
if wanted ctest; then
  mingw=x86_64-w64-mingw32-g++-posix
  win_sources=()
  while IFS= read -r f; do
    grep -q '^#include <Q' "$f" || win_sources+=("$f")
  done < <(git ls-files 'host/*_win.cpp' 'host/*_wasapi.cpp')
  if ! command -v "$mingw" >/dev/null; then
    cannot_run windows-compile "no $mingw on PATH (scripts/install-deps.sh installs it)"
  elif [ "${#win_sources[@]}" -gt 0 ]; then
    check windows-compile sh -c 'for f; do '"$mingw"' -std=c++20 -fsyntax-only -Wall -Ihost/audio -Ihost/base -Ihost/shell -Ihost/src "$f" || exit 1; done' sh "${win_sources[@]}"
  fi
fi

if ! wanted ctest; then
  :
elif [ ! -f "$build_dir/CTestTestfile.cmake" ]; then
  cannot_run ctest "no CMake build in $build_dir (make build BUILD_DIR=...)"
else
  echo "== ctest"
  (cd "$build_dir" && ctest --output-on-failure -j2 --output-junit "$out/ctest.xml")
  rc=$?
  if [ -f "$out/ctest.xml" ]; then
    tally ctest ctest "$out/ctest.xml" "$rc"
  else
    cannot_run ctest "ctest produced no report (exit status $rc)"
  fi
fi

wanted ui && vitest_suite ui test:ui
if ! wanted browser; then
  :
elif [ ! -x /usr/bin/chromium ]; then
  cannot_run browser "no Chromium at /usr/bin/chromium"
else
  vitest_suite browser test:browser
fi
if ! wanted app; then
  :
elif [ ! -x "$build_dir/murmelo" ]; then
  cannot_run app "no executable at $build_dir/murmelo"
elif ! command -v Xvfb >/dev/null; then
  cannot_run app "no display server: Xvfb is not on PATH"
else
  vitest_suite app test:app
fi

echo
for reason in "${not_run[@]}"; do echo "not run: $reason"; done
for reason in "${skips[@]}"; do echo "skipped: $reason"; done
if [ "$skipped" -gt 0 ]; then
  echo "$passed passed, $failed failed, $skipped skipped"
else
  echo "$passed passed, $failed failed"
fi
[ "$failed" -eq 0 ]
