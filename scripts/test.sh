#!/usr/bin/env bash
# Installs what is missing, builds the suite and runs every test, the
# credential-store tests against a private Secret Service; then the style
# check, the same suite under the sanitizers, the core alone, the fuzz
# targets, the Debian package and the Windows side. Arguments go to the first
# ctest run.
set -euo pipefail
cd "$(dirname "$0")/.."

step() {
  echo
  echo "=== $* ==="
}

step "Dependencies"
scripts/install-dependencies.sh

step "Default build and every test"
cmake --preset default
cmake --build --preset default
scripts/with-secret-service.sh ctest --preset default "$@"

# Formatting and clang-tidy over the default build's compile commands.
step "Style (clang-format and clang-tidy)"
scripts/check-style.sh build/default

# Every test, with every memory error, leak and undefined behaviour fatal.
step "AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan
cmake --build --preset asan
scripts/with-secret-service.sh ctest --preset asan

# The build preset makes only the tests whose code runs on several threads:
# the scanner window's hand-off from its workers and from the feed sync, the
# feed sync beside scans, and scans racing a reload of the configuration. The
# test preset skips the placeholders of the programs it did not build.
step "ThreadSanitizer"
cmake --preset tsan
cmake --build --preset tsan
scripts/with-secret-service.sh ctest --preset tsan

# The core without Qt Widgets: configuring proves that no core target links
# them, building the two console programs that it all compiles without them.
step "Core preset (no window programs)"
cmake --preset core
cmake --build --preset core --target tavrion_engine tavrion_scan

# Each fuzz target briefly over its seed corpus: enough to catch a parser
# that crashes on its own seeds or early mutations of them.
step "Fuzz targets"
scripts/fuzz.sh -j "$(nproc)" 15

step "Debian package"
scripts/package.sh
scripts/check-package.sh

step "Windows compile check (MinGW-w64)"
scripts/check-windows-compile.sh
