#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine and builds the project.
# Sourced by run.sh and test.sh; safe to run again and again.
set -euo pipefail

ZYV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZYV_BUILD="${ZYV_BUILD:-$ZYV_ROOT/build}"

ZYV_PACKAGES=(
  build-essential cmake pkg-config clang-format
  qtbase5-dev libqt5sql5-sqlite
  libcurl4-openssl-dev nlohmann-json3-dev qtkeychain-qt5-dev
  libqrencode-dev libqpdf-dev libxlsxwriter-dev libzip-dev libcpp-httplib-dev libssl-dev zlib1g-dev
  libsodium-dev libargon2-1 libzbar-dev zbar-tools poppler-utils qpdf xvfb xauth openssl file unzip python3 python3-openpyxl curl
  libdeflate-dev libjpeg62-turbo-dev
  libreoffice-calc-nogui
  gnome-keyring dbus-x11 libsecret-tools
  qttranslations5-l10n
  fonts-liberation2 fonts-urw-base35 fonts-comic-neue fonts-dejavu-core fonts-noto-color-emoji
  fonts-noto-core fonts-noto-cjk

)

zyv_install_packages() {
  local missing=()
  for p in "${ZYV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # Node may come from elsewhere than Debian; only npm itself is needed.
  command -v npm >/dev/null 2>&1 || missing+=(npm)
  if ((${#missing[@]})); then
    echo "Installation des paquets manquants : ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# The icon font is not committed: it is taken from the npm registry.
zyv_fetch_icon_font() {
  local dest="$ZYV_ROOT/.deps/fontawesome"
  if [ -f "$dest/webfonts/fa-solid-900.ttf" ] && [ -f "$dest/metadata/icons.yml" ]; then
    return
  fi
  local tmp
  tmp="$(mktemp -d)"
  (cd "$tmp" && npm pack --silent @fortawesome/fontawesome-free@5.15.4 >/dev/null)
  mkdir -p "$dest"
  tar -xzf "$tmp"/fortawesome-fontawesome-free-5.15.4.tgz -C "$tmp"
  mkdir -p "$dest/webfonts" "$dest/metadata"
  cp "$tmp/package/webfonts/fa-solid-900.ttf" "$dest/webfonts/"
  cp "$tmp/package/metadata/icons.yml" "$dest/metadata/"
  rm -rf "$tmp"
}

# Builds the targets given, or everything (tests and benchmarks too) when
# none is given. ZYV_JOBS caps the parallel jobs (default: one per core).
zyv_build() {
  local jobs="${ZYV_JOBS:-$(nproc)}"
  if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
    echo "ZYV_JOBS doit être un nombre entier positif (reçu : « $jobs »)." >&2
    return 1
  fi
  cmake -S "$ZYV_ROOT" -B "$ZYV_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  if (($#)); then
    cmake --build "$ZYV_BUILD" -j"$jobs" --target "$@"
  else
    cmake --build "$ZYV_BUILD" -j"$jobs"
  fi
}

# The arguments, if any, are the targets to build.
zyv_setup() {
  zyv_install_packages
  zyv_fetch_icon_font
  zyv_build "$@"
}
