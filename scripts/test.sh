#!/usr/bin/env bash
# Installs what is missing, builds the suite and runs every test, the
# credential-store tests against a private Secret Service. Then the same
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# threaded parts under ThreadSanitizer. Arguments go to the first ctest run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh

cmake --preset default
cmake --build --preset default
scripts/with-secret-service.sh ctest --preset default "$@"

# Every test, with every memory error, leak and undefined behaviour fatal.
cmake --preset asan
cmake --build --preset asan
scripts/with-secret-service.sh ctest --preset asan

# The build preset makes only the tests whose code runs on several threads:
# the scanner window's hand-off from its workers and from the feed sync, the
# feed sync beside scans, and scans racing a reload of the configuration. The
# test preset skips the placeholders of the programs it did not build.
cmake --preset tsan
cmake --build --preset tsan
scripts/with-secret-service.sh ctest --preset tsan
