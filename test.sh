#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
zyv_setup

export QT_QPA_PLATFORM=offscreen
cd "$ZYV_BUILD"
status=0
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# Every test but the credential-store round trip runs with the in-memory store.
ctest --output-on-failure -j"$(nproc)" -LE keychain 2>&1 | tee -a "$log" || status=1
# The credential-store round trip needs a real Secret Service: a private D-Bus
# session with an unlocked keyring.
if ctest -N -L keychain | grep -q "Total Tests: [1-9]"; then
  # The keyring lives in a throwaway folder: a keyring left in the home folder
  # by an earlier run, with another password, would stay locked.
  dbus-run-session -- bash -c '
    export XDG_DATA_HOME="$(mktemp -d)"
    echo -n "zyv-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
    ctest --output-on-failure -L keychain; rc=$?
    rm -rf "$XDG_DATA_HOME"
    exit $rc' 2>&1 | tee -a "$log" || status=1
fi
# Every C++ source follows .clang-format.
"$ZYV_ROOT/scripts/check_format.sh" || status=1
# One closing line over both runs.
awk '/tests passed, [0-9]+ tests failed out of/ { total += $NF; failed += $4 }
     END { printf "Tests: %d passed, %d failed\n", total - failed, failed }' "$log"
exit $status
