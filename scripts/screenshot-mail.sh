#!/usr/bin/env bash
# Takes docs/screenshots/scanner-email.png: the scanner window after it
# scanned every link of a phishing e-mail, on a virtual display. The message
# is written here; its links lead to a small site served on 127.0.0.1. It all
# runs in a network namespace of its own, so that nothing (not even the
# start-up feed sync) leaves this machine; the data folder and keyring are
# temporary. Builds the scanner first when needed.
#
# TAVRION_BUILD_DIR picks another build folder (default: build/default).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

scripts/install-dependencies.sh
. scripts/screenshot-support.sh
build_for_screenshot "$repo" tavrion_desktop_app

isolate_from_network

make_work_folder
port=8080

cat >"$work/site/index.html" <<'HTML'
<!DOCTYPE html>
<html lang="it">
<head><meta charset="utf-8"><title>Spedizioni</title></head>
<body>
  <h1>Il tuo pacco</h1>
  <p>Per sbloccare la consegna conferma subito i tuoi dati: account bloccato entro 24 ore.</p>
</body>
</html>
HTML

# The honest link first; the one whose text shows www.poste.it last, so that
# the window ends showing its Findings.
cat >"$work/pacco.eml" <<EML
From: "www.poste.it" <avvisi@notifiche-spedizioni.example.com>
To: mario.rossi@ufficio.example.it
Subject: Il tuo pacco è in giacenza
Date: Mon, 4 Jan 2027 09:00:00 +0100
Message-ID: <giacenza-4471@notifiche-spedizioni.example.com>
MIME-Version: 1.0
Content-Type: multipart/alternative; boundary="b"

--b
Content-Type: text/plain; charset=utf-8

Stato della spedizione: http://localhost:$port/stato
--b
Content-Type: text/html; charset=utf-8

<p>Gentile cliente, il tuo pacco è in giacenza.</p>
<p><a href="http://localhost:$port/stato">Stato della spedizione</a></p>
<p>Per sbloccarlo accedi a <a href="http://127.0.0.1:$port/">www.poste.it</a></p>
--b--
EML

# Runs inside the namespace, on the virtual display: starts the window,
# opens the message through "Apri e-mail…", waits until the window stops
# changing and saves the picture.
cat >"$work/take.sh" <<'SH'
#!/usr/bin/env bash
set -euo pipefail
scanner=$1 message=$2 picture=$3 support=$4
. "$support"

open_scanner_window "$scanner"
trap 'kill "$scanner_pid" 2>/dev/null || true' EXIT
# From the URL entry, past the scan button, to "Apri e-mail…".
xdotool key Tab Tab space
sleep 2
xdotool type --delay 20 "$message"
xdotool key Return

# The links are scanned once the picture has stayed the same for eight
# seconds; the rests between a scan's steps are shorter than that.
wait_until_still 8 240
import -window root "$picture"
SH
chmod +x "$work/take.sh"

shoot_in_namespace "$repo" "$work" "$port" "$work/take.sh" "$build_dir/bin/tavrion_desktop_app" \
  "$work/pacco.eml" "$repo/docs/screenshots/scanner-email.png" "$repo/scripts/screenshot-support.sh"

echo "Saved docs/screenshots/scanner-email.png"
