#!/usr/bin/env bash
# Runs every suite (format, types, C++ units, UI units, browser, real app) and ends with one
# summary line "N passed, N failed". Exits non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out="$root/build/test-results"
rm -rf "$out"; mkdir -p "$out"

passed=0; failed=0
add() { passed=$((passed + $1)); failed=$((failed + $2)); }

# A check that is one command: one pass or one failure.
check() {
  local name=$1; shift
  echo "== $name"
  if "$@"; then add 1 0; else echo "FAILED: $name"; add 0 1; fi
}

# A vitest suite: counts come from its JSON report; a run that reports nothing is one failure.
vitest_suite() {
  local name=$1 script=$2
  echo "== $name"
  npm run --silent "$script" -- --reporter=default --reporter=json --outputFile="$out/$name.json"
  local rc=$?
  if [ -f "$out/$name.json" ]; then
    read -r p f < <(node -e '
      const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
      // A file that fails to load has no test results but still counts as a failure.
      const broken = r.testResults.filter(t => t.status === "failed" && t.assertionResults.length === 0).length;
      console.log(r.numPassedTests, r.numFailedTests + broken);' "$out/$name.json")
    [ "$rc" -ne 0 ] && [ "$f" -eq 0 ] && f=1
    add "$p" "$f"
  else
    echo "FAILED: $name produced no report"; add 0 1
  fi
}

clang_sources=$(git ls-files 'host/*.cpp' 'host/*.h' 'host/*.hpp' 'host/*.mm' 2>/dev/null)
if [ -n "$clang_sources" ]; then
  # shellcheck disable=SC2086
  check format clang-format --dry-run --Werror $clang_sources
fi
check typecheck npm run --silent typecheck

if [ -f build/CTestTestfile.cmake ]; then
  echo "== ctest"
  (cd build && ctest --output-on-failure -j2 --output-junit "$out/ctest.xml")
  if [ -f "$out/ctest.xml" ]; then
    read -r t f < <(node -e '
      const x = require("fs").readFileSync(process.argv[1], "utf8");
      const a = (k) => Number((x.match(new RegExp("<testsuite[^>]*\\s" + k + "=\"(\\d+)\"")) || [0, 0])[1]);
      console.log(a("tests"), a("failures") + a("errors"));' "$out/ctest.xml")
    add $((t - f)) "$f"
  else
    echo "FAILED: ctest produced no report"; add 0 1
  fi
fi

vitest_suite ui test:ui
vitest_suite browser test:browser
if [ -x build/murmelo ] && ls tests/app/*.test.ts >/dev/null 2>&1; then
  vitest_suite app test:app
fi

echo
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
