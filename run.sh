#!/usr/bin/env bash
# Builds Varnex and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

BUILD_DIR=${VX_BUILD_DIR:-build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/varnex-ccache}
# the shared precompiled header needs these for cache hits
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# paths below the project count relative, so every clone shares the cache
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
cmake -S . -B "$BUILD_DIR" -G Ninja -DBUILD_TESTING=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target varnex
exec "$BUILD_DIR/bin/varnex" "$@"
