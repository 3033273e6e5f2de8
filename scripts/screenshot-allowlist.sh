#!/usr/bin/env bash
# Takes docs/screenshots/allowlist-dialog.png: the scanner window after a
# scan of a small web page served on 127.0.0.1, with the allowlist dialog
# that its button "Considera attendibile…" opens, on a virtual display.
# Nothing leaves this machine: the feed sync stays off, the scan's probes all
# go to the local server, and the data folder and keyring are temporary.
#
# TAVRION_BUILD_DIR picks another build folder (default: build/default).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

scripts/install-dependencies.sh

build_dir=$(realpath -m "${TAVRION_BUILD_DIR:-build/default}")
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target allowlist_screenshot

work=$(mktemp -d /tmp/tavrion-screenshot.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"
mkdir -p "$work/site" "$work/appdata" "$work/runtime" docs/screenshots
chmod 700 "$work/runtime"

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
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >"$work/server.log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 1 50); do
  if python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null; then
    break
  fi
  sleep 0.2
done

APPDATA="$work/appdata" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
  scripts/with-secret-service.sh \
  xvfb-run --auto-servernum --server-args="-screen 0 1000x700x24" \
  "$build_dir/bin/allowlist_screenshot" "http://127.0.0.1:$port/" \
  "$repo/docs/screenshots/allowlist-dialog.png"

echo "Saved docs/screenshots/allowlist-dialog.png"
