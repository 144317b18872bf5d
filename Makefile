# Murmelo: `make run` starts the app, `make build` builds it, `make test` runs every suite.
# Each target installs what is missing first (apt packages, npm ci).

BUILD_DIR ?= build
CMAKE_BUILD_TYPE ?= RelWithDebInfo
CMAKE_ARGS ?=

.PHONY: all deps ui host build run test clean

all: build

deps:
	@scripts/install-deps.sh

ui: deps
	npm run --silent build:ui

host: ui
	@if [ -f CMakeLists.txt ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(CMAKE_BUILD_TYPE) $(CMAKE_ARGS) >/dev/null && \
	  cmake --build $(BUILD_DIR); \
	fi

build: host

run: build
	@if [ -x $(BUILD_DIR)/murmelo ]; then exec $(BUILD_DIR)/murmelo; \
	else echo "UI built in $(BUILD_DIR)/ui; the host is not built yet."; fi

test: build
	@scripts/run-tests.sh

clean:
	rm -rf $(BUILD_DIR)
