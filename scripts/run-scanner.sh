#!/usr/bin/env bash
# Installs what is missing, builds the suite and opens the scanner window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh
cmake --preset default
cmake --build --preset default

scanner=build/default/bin/tavrion_desktop_app
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'TXT'
There is no display to open the scanner window on (DISPLAY is not set).
Either run this command from a desktop session, or start it on a virtual
display:  xvfb-run -a scripts/run-scanner.sh
To take a screenshot of the scanner after a scan instead, run
scripts/screenshot-scanner.sh.
TXT
  exit 1
fi
exec "$scanner"
