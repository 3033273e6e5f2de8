#!/usr/bin/env bash
# Takes docs/screenshots/scanner.png: the scanner window after a scan of a
# small web page served on 127.0.0.1, on a virtual display. Builds the scanner
# first when needed. It all runs in a network namespace of its own, so that
# nothing (not even the start-up feed sync) leaves this machine; the data
# folder and keyring are temporary.
#
#   scripts/screenshot-scanner.sh [SCALE]
#
# SCALE is Qt's scale factor (default 1): 1.5 takes scanner-150.png on a
# 1920x1080 display, as a 1080p screen at 150% shows the window.
# TAVRION_BUILD_DIR picks another build folder (default: build/default).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
scale=${1:-1}
if [ "$scale" = 1 ]; then
  picture=scanner.png screen=1000x700x24
else
  picture=scanner-$(python3 -c "print(round(float('$scale') * 100))").png screen=1920x1080x24
fi

scripts/install-dependencies.sh
. scripts/screenshot-support.sh
build_for_screenshot "$repo" tavrion_desktop_app
isolate_from_network

make_work_folder

cat >"$work/site/index.html" <<'HTML'
<!DOCTYPE html>
<html lang="it">
<head><meta charset="utf-8"><title>Studio Rossi - Commercialisti</title></head>
<body>
  <h1>Studio Rossi</h1>
  <p>Consulenza fiscale e contabile per imprese e privati dal 1987.</p>
  <p><a href="/servizi">Servizi</a> | <a href="/contatti">Contatti</a></p>
  <footer>
    P.IVA 01234567890 - <a href="/privacy">Privacy Policy</a> - <a href="/cookie">Cookie Policy</a>
    - <a href="/termini">Termini e condizioni</a>
  </footer>
</body>
</html>
HTML

port=8080

# Runs on the virtual display: starts the window, types the address, waits
# until the window stops changing and saves the picture.
cat >"$work/take.sh" <<'SH'
#!/usr/bin/env bash
set -euo pipefail
scanner=$1 url=$2 picture=$3 support=$4
. "$support"

open_scanner_window "$scanner"
trap 'kill "$scanner_pid" 2>/dev/null || true' EXIT
xdotool type --delay 30 "$url"
xdotool key Return

# The scan is over once the picture has stayed the same for four seconds;
# its own pauses are shorter than that.
wait_until_still 4 120
import -window root "$picture"
SH
chmod +x "$work/take.sh"

# The window scans http://0.0.0.0:PORT/: Linux connects that address to this
# machine, and unlike 127.0.0.1 it lies outside the private ranges, so the
# picture shows the checks of an ordinary plain-HTTP site rather than the
# loopback alarm.
TAVRION_SCREEN=$screen QT_SCALE_FACTOR=$scale \
  shoot_in_namespace "$repo" "$work" "$port" "$work/take.sh" "$build_dir/bin/tavrion_desktop_app" \
  "http://0.0.0.0:$port/" "$repo/docs/screenshots/$picture" "$repo/scripts/screenshot-support.sh"

echo "Saved docs/screenshots/$picture"
