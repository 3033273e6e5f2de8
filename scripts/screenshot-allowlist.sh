#!/usr/bin/env bash
# Takes docs/screenshots/allowlist-dialog.png: the scanner window after a
# scan of a small web page served on 127.0.0.1, with the allowlist dialog
# that its button "Considera attendibile…" opens, on a virtual display.
# Nothing leaves this machine: the program runs in a network namespace with
# loopback only, its feed sync stays off, and the data folder and keyring are
# temporary.
#
# TAVRION_BUILD_DIR picks another build folder (default: build/default).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

scripts/install-dependencies.sh
. scripts/screenshot-support.sh
isolate_from_network

build_for_screenshot "$repo" allowlist_screenshot

make_work_folder

cat >"$work/site/index.html" <<'HTML'
<!DOCTYPE html>
<html lang="it">
<head><meta charset="utf-8"><title>Gestionale Studio Rossi</title></head>
<body>
  <h1>Gestionale interno</h1>
  <p>Pratiche, scadenze e fatture dello studio.</p>
</body>
</html>
HTML

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')

shoot_in_namespace "$repo" "$work" "$port" env QT_QPA_PLATFORM=xcb \
  "$build_dir/bin/allowlist_screenshot" "http://127.0.0.1:$port/" \
  "$repo/docs/screenshots/allowlist-dialog.png"

echo "Saved docs/screenshots/allowlist-dialog.png"
