#!/usr/bin/env bash
# Takes docs/screenshots/panel-<page>.png: each of the control panel's five
# pages, reached by clicking its navigation button, on a virtual display.
# The documents are samples in a temporary data folder and the API keys come
# from a stand-in credential store, so no keyring and no network is touched.
#
# TAVRION_BUILD_DIR picks another build folder (default: build/default).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh
. scripts/screenshot-support.sh
build_for_screenshot "$(pwd)" panel_screenshot

runtime=$(mktemp -d /tmp/tavrion-screenshot.XXXXXX)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
mkdir -p docs/screenshots

XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb \
  xvfb-run --auto-servernum --server-args="-screen 0 1100x700x24" \
  "$build_dir/bin/panel_screenshot" docs/screenshots
