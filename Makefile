# Murmelo: `make run` starts the app, `make build` builds it, `make test` runs every suite.
# Each target installs what is missing first (apt packages, npm ci).

BUILD_DIR ?= build
# The test runner and the real-app tests read the build folder from here.
export BUILD_DIR
# Pinned tools that scripts/install-deps.sh fetched (clang-format; Node.js and npm where the system's is
# too old) come first for every recipe.
export PATH := $(CURDIR)/.tools/bin:$(PATH)
CMAKE_BUILD_TYPE ?= RelWithDebInfo
CMAKE_ARGS ?=
# Build settings (empty: no update server, built-in sponsors only). The feed origin reaches the UI build too.
MURMELO_RELEASE_ENDPOINT ?=
MURMELO_UPDATE_PUBKEY ?=
MURMELO_SPONSOR_FEED_ORIGIN ?=

.PHONY: all deps ui host build run test fuzz bench clean

all: build

deps:
	@scripts/install-deps.sh

ui: deps
	VITE_SPONSOR_FEED_ORIGIN="$(MURMELO_SPONSOR_FEED_ORIGIN)" npm run --silent build:ui

host: ui
	@if [ -f CMakeLists.txt ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(CMAKE_BUILD_TYPE) \
	    -DMURMELO_RELEASE_ENDPOINT="$(MURMELO_RELEASE_ENDPOINT)" -DMURMELO_UPDATE_PUBKEY="$(MURMELO_UPDATE_PUBKEY)" \
	    -DMURMELO_SPONSOR_FEED_ORIGIN="$(MURMELO_SPONSOR_FEED_ORIGIN)" $(CMAKE_ARGS) >/dev/null && \
	  cmake --build $(BUILD_DIR) -j2; \
	fi

build: host

run: build
	@if [ -x $(BUILD_DIR)/murmelo ]; then \
	  if [ "$$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi; exec $(BUILD_DIR)/murmelo; \
	else echo "UI built in $(BUILD_DIR)/ui; the host is not built yet."; fi

# SUITES="ui app" runs only those suites (format typecheck ctest ui browser app).
test: build
	@SUITES="$(SUITES)" scripts/run-tests.sh

# The Debian package of the built tree: $(BUILD_DIR)/package/murmelo_VERSION_ARCH.deb
.PHONY: deb
deb: build
	cpack --config $(BUILD_DIR)/CPackConfig.cmake -B $(BUILD_DIR)/package

# libFuzzer targets of the decoders (clang, sanitizers), FUZZ_SECONDS each (default 60).
fuzz:
	@scripts/run-fuzz.sh

# Measures speed and cost (not part of `make test`); the table lands in bench/results/.
bench: build
	cmake --build $(BUILD_DIR) -j2 --target murmelo_bench_page murmelo_native_meter murmelo_read_cost murmelo_bench_bar
	rm -f bench/results/current.json
	npx vitest run --config bench/vitest.config.ts; status=$$?; node bench/report.mjs; exit $$status

# The README's commands on a clean Debian root made with debootstrap (not part of `make test`; needs root
# or sudo, an hour and a few GB): FRESH_SUITE=trixie tries Debian 13.
.PHONY: fresh-check
fresh-check:
	@scripts/fresh-check.sh

clean:
	rm -rf $(BUILD_DIR)
