#!/usr/bin/env bash
# Builds the Debian package of the suite, build/package/tavrion_<version>_<arch>.deb,
# from a build of the programs alone (the package preset: no tests, no
# benchmarks), which needs only the build dependencies. Install it with
#   apt-get install ./build/package/tavrion_*.deb
# and check it with scripts/check-package.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

output=build/package

scripts/install-dependencies.sh --build-only
cmake --preset package
cmake --build --preset package
rm -f "$output"/tavrion_*.deb
cpack --config build/package-build/CPackConfig.cmake -B "$output"
ls "$output"/tavrion_*.deb
