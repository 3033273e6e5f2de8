#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked
# gnome-keyring Secret Service, in a fresh temporary home folder, so that
# credential-store tests never touch a developer's own keyring.
set -euo pipefail

sandbox=$(mktemp -d /tmp/tavrion-keyring.XXXXXX)
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/home" "$sandbox/data" "$sandbox/runtime"
chmod 700 "$sandbox/runtime"

export HOME="$sandbox/home"
export XDG_DATA_HOME="$sandbox/data"
export XDG_RUNTIME_DIR="$sandbox/runtime"
# Tells the credential-store tests that the bus they find is this private one.
export TAVRION_PRIVATE_KEYRING=1

# The keyring needs a non-empty password on standard input; with an empty one
# it asks for a graphical prompt and every write fails. Not exec'd, so that
# the trap removes the sandbox afterwards.
dbus-run-session -- bash -c '
  set -e
  printf "%s" "tavrion-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"
' with-secret-service "$@"
