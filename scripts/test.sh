#!/usr/bin/env bash
# Installs what is missing, builds the suite and runs every test, the
# credential-store tests against a private Secret Service.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh
cmake --preset default
cmake --build --preset default
scripts/with-secret-service.sh ctest --preset default "$@"
