#!/usr/bin/env bash
# Builds Varnex with its tests and runs every test (offscreen, each with its own HOME).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

# VX_SANITIZE=address,undefined or VX_SANITIZE=thread: the tests built with those sanitizers, in a
# build folder of their own (build-asan, build-tsan); their options and suppressions come from
# tests/sanitizers/ and are built into every program of that build.
SANITIZE=${VX_SANITIZE:-}
case "$SANITIZE" in
  "") BUILD_DIR=${VX_BUILD_DIR:-build} ;;
  thread) BUILD_DIR=${VX_BUILD_DIR:-build-tsan} ;;
  *) BUILD_DIR=${VX_BUILD_DIR:-build-asan} ;;
esac
JOBS=${VX_JOBS:-$(nproc)}
CI_FLAG=OFF
if [ -n "${CI:-}" ]; then CI_FLAG=ON; fi

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/varnex-ccache}
# the shared precompiled header needs these for cache hits
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# paths below the project count relative, so every clone shares the cache
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
# -Werror (CI) changes no object file, only whether a compile that warns fails: such a compile is
# not cached, and a result cached by a build without it replays its warnings, which fail the
# build below; so builds with and without it share the cache
export CCACHE_IGNOREOPTIONS=-Werror
cmake -S . -B "$BUILD_DIR" -G Ninja -DVX_CI_BUILD=$CI_FLAG -DBUILD_TESTING=ON -DVX_SANITIZE="$SANITIZE" >/dev/null
if [ "$CI_FLAG" = ON ]; then
  cmake --build "$BUILD_DIR" -j "$JOBS" 2>&1 | tee "$BUILD_DIR/build-output.txt"
  if grep -E ': warning: .*\[-W' "$BUILD_DIR/build-output.txt"; then
    echo "The build warned; warnings are errors in CI." >&2
    # the objects made are removed, so that the next build shows the warnings again
    cmake --build "$BUILD_DIR" --target clean >/dev/null
    exit 1
  fi
else
  cmake --build "$BUILD_DIR" -j "$JOBS"
fi

# What the machine can do, checked here by means of its own that share nothing with the tests'
# support code: where a check succeeds, a test that skips for lacking it has a faulty probe.
MACHINE_HAS=()
probe_dir=$(mktemp -d "${TMPDIR:-/tmp}/vx-machine-XXXXXX")
# a small file system mounted in a mount namespace of its own, written into
if unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs "$1" && echo probe > "$1/probe"' sh "$probe_dir" 2>/dev/null; then
  MACHINE_HAS+=(--machine-has "this machine mounts no file system for a test")
fi
# a file that the running user cannot write: the immutable attribute for the super-user, who
# ignores permission bits unless that power was taken from him, then the permission bits; each
# counts only where a write is then refused (in a user namespace, or without the capability of
# immutable files, neither is)
echo probe > "$probe_dir/file"
write_refused() { ! (echo more >> "$probe_dir/file") 2>/dev/null; }
protects=no
if [ "$(id -u)" -eq 0 ] && chattr +i "$probe_dir/file" 2>/dev/null; then
  if write_refused; then protects=yes; fi
  chattr -i "$probe_dir/file"
fi
chmod a-w "$probe_dir/file"
if [ $protects = no ] && write_refused; then protects=yes; fi
if [ $protects = yes ]; then
  MACHINE_HAS+=(--machine-has "this machine cannot make a file or folder read-only for a test")
fi
rm -rf "$probe_dir"

export QT_QPA_PLATFORM=offscreen
ROOT=$PWD
cd "$BUILD_DIR"
# every test runs once: a test that fails fails the run, and so does a selection that matches no
# test; the report keeps what each test printed, where the reasons of the skips are read
rm -f ctest-report.xml
status=0
ctest -j "$JOBS" --output-on-failure --no-tests=error --timeout 600 --output-junit "$PWD/ctest-report.xml" "$@" || status=$?
# the last line names every skipped test with its reason; a skip for a reason that is not a
# condition of the machine (tests/allowed-skips.txt) fails the run, and so does a skip for a
# condition that this script's own checks above find the machine without, and a run of no test
"$ROOT/scripts/skipped-tests.py" ctest-report.xml "$ROOT/tests/allowed-skips.txt" "${MACHINE_HAS[@]}" || status=1
exit $status
