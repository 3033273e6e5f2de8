# Shell functions the screenshot scripts share; sourced, not run.

# Builds `target` in TAVRION_BUILD_DIR (default: build/default of the project
# folder `repo`, with the default preset) and sets build_dir to that folder.
build_for_screenshot() {
  local repo=$1 target=$2
  build_dir=$(realpath -m "${TAVRION_BUILD_DIR:-$repo/build/default}")
  if [ -z "${TAVRION_BUILD_DIR:-}" ]; then
    (cd "$repo" && cmake --preset default >/dev/null)
  else
    cmake -S "$repo" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$build_dir" --target "$target"
}

# Makes the temporary folder `work`, with the served site's folder
# `work`/site and the data folder `work`/appdata, removed when the script
# ends; and docs/screenshots, where the pictures go.
make_work_folder() {
  work=$(mktemp -d /tmp/tavrion-screenshot.XXXXXX)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/site" "$work/appdata" docs/screenshots
}

# Sets `isolated` to the command that runs a program in a network namespace
# of its own, with nothing but a loopback interface: the window's start-up
# feed sync must not leave this machine. Stops when none can be made.
isolate_from_network() {
  if unshare --net true 2>/dev/null; then
    isolated=(unshare --net)
  elif unshare --map-root-user --net true 2>/dev/null; then
    isolated=(unshare --map-root-user --net)
  else
    echo "cannot make a network namespace (needs root or user namespaces)" >&2
    exit 1
  fi
}

# Runs `command...` on a virtual display inside the namespace of
# isolate_from_network (call it first), with only loopback up, the folder
# `work`/site served on 127.0.0.1:`port`, and the data folder `work`/appdata
# and a private keyring. TAVRION_SCREEN sets the display (default 1000x700x24).
shoot_in_namespace() {
  local repo=$1 work=$2 port=$3
  shift 3
  "${isolated[@]}" bash -c '
    set -euo pipefail
    repo=$1 work=$2 port=$3
    shift 3
    . "$repo/scripts/screenshot-support.sh"
    ip link set lo up
    serve_folder "$work/site" "$port"
    trap "kill \$server_pid 2>/dev/null || true" EXIT
    APPDATA="$work/appdata" "$repo/scripts/with-secret-service.sh" \
      xvfb-run --auto-servernum --server-args="-screen 0 ${TAVRION_SCREEN:-1000x700x24}" "$@"
  ' shoot "$repo" "$work" "$port" "$@"
}

# Serves `folder` on 127.0.0.1:`port` in the background (its process id in
# server_pid) and returns once it answers.
serve_folder() {
  local folder=$1 port=$2
  python3 -m http.server "$port" --bind 127.0.0.1 --directory "$folder" >"$folder.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 50); do
    if python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null; then
      return
    fi
    sleep 0.2
  done
}

# On the virtual display: starts the scanner window (its process id in
# scanner_pid) and gives it the keyboard once it shows.
open_scanner_window() {
  local scanner=$1 window
  "$scanner" &
  scanner_pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tavrion Enterprise Scanner Pro$' | head -n 1)
  xdotool windowfocus --sync "$window"
  sleep 1
}

# On the virtual display: returns once the window's picture (below the
# blinking entry) has stayed the same for `seconds` seconds, or after
# `limit` seconds in all.
wait_until_still() {
  local seconds=$1 limit=$2 last="" same=0 now
  for _ in $(seq 1 "$limit"); do
    sleep 1
    now=$(import -window root -crop 1000x520+0+180 png:- | md5sum)
    if [ "$now" = "$last" ]; then
      same=$((same + 1))
    else
      same=0 last=$now
    fi
    if [ "$same" -ge "$seconds" ]; then
      return
    fi
  done
}
