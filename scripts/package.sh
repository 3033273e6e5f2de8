#!/usr/bin/env bash
# Builds the Debian package of the suite, build/package/tavrion_<version>_<arch>.deb,
# from the default build (which it configures and builds first, as
# scripts/test.sh does). Install it with
#   apt-get install ./build/package/tavrion_*.deb
# and check it with scripts/check-package.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

output=build/package

scripts/install-dependencies.sh
cmake --preset default
cmake --build --preset default
rm -f "$output"/tavrion_*.deb
cpack --config build/default/CPackConfig.cmake -B "$output"
ls "$output"/tavrion_*.deb
