#!/usr/bin/env bash
# Installs what is missing, builds, starts the local stand-in service with the
# demo data and starts the program against it.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
# Only what the demo runs: the program, the stand-in service, the data files
# beside the program and the demo accounts tool (./test.sh builds the rest).
zyv_setup zyv standin zyv_resources seed_demo_accounts

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Aucun affichage disponible : lancez le programme sous Xvfb avec « xvfb-run -a ./run.sh »."
  exit 1
fi

# Without a session's runtime folder (a bare console, a container), the
# program, the bus and the keyring get a private one for this run: created
# mode 0700 as the toolkit wants it, removed at the end.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d "${TMPDIR:-/tmp}/zyv-runtime.XXXXXX")"
  export XDG_RUNTIME_DIR ZYV_PRIVATE_RUNTIME="$XDG_RUNTIME_DIR"
  trap 'rm -rf "$ZYV_PRIVATE_RUNTIME"' EXIT
fi

# The credential store needs a Secret Service; on a bare machine, start a
# private D-Bus session with an unlocked keyring for the demo.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -z "${ZYV_IN_PRIVATE_DBUS:-}" ]; then
  export ZYV_IN_PRIVATE_DBUS=1
  exec dbus-run-session -- "$0" "$@"
fi
if [ -n "${ZYV_IN_PRIVATE_DBUS:-}" ]; then
  # The demo keyring lives in the build folder, always with the same password.
  export XDG_DATA_HOME="$ZYV_BUILD/demo/xdg"
  mkdir -p "$XDG_DATA_HOME"
  echo -n "zyv-demo" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
fi

PORT="${ZYV_DEMO_PORT:-8765}"
DEMO_DIR="$ZYV_BUILD/demo"
mkdir -p "$DEMO_DIR/appdata" "$DEMO_DIR/home/Desktop"
"$ZYV_BUILD/bin/standin" --port "$PORT" --data "$ZYV_ROOT/tools/standin/demo" &
STANDIN_PID=$!
trap 'kill $STANDIN_PID 2>/dev/null || true; [ -z "${ZYV_PRIVATE_RUNTIME:-}" ] || rm -rf "$ZYV_PRIVATE_RUNTIME"' EXIT
for _ in $(seq 50); do
  curl -s -o /dev/null "http://127.0.0.1:$PORT/__journal" && break
  sleep 0.1
done

export ZYV_SERVICE_URL="http://127.0.0.1:$PORT"
export ZYV_PROBE_URL="http://127.0.0.1:$PORT/"
export APPDATA="${APPDATA:-$DEMO_DIR/appdata}"
export USERPROFILE="${USERPROFILE:-$DEMO_DIR/home}"

# The account screen's demo: the administrator code goes to the keyring, and
# one ADMIN and one AGENT local account are registered (once).
ZYV_DEMO_ADMIN_CODE=2468 ZYV_DEMO_ADMIN_PASSWORD="Admin demo 1" ZYV_DEMO_AGENT_PASSWORD="Agent demo 2" \
  "$ZYV_BUILD/bin/seed_demo_accounts" || echo "Comptes de démonstration non préparés."
"$ZYV_BUILD/bin/zyv" "$@"
