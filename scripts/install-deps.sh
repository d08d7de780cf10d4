#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need.
# Non-interactive and idempotent: packages already present are skipped.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libtermkey-dev libsdl2-dev libx11-dev libpng-dev zlib1g-dev
  libasound2-dev libsndfile1-dev alsa-utils pulseaudio pulseaudio-utils libasound2-plugins
  console-data
  cups-client cups-daemon
  tmux xvfb xdotool x11-apps imagemagick
  shapelib
  libmicrohttpd-dev libsystemd-dev systemd prometheus
  mosquitto mosquitto-clients libmosquitto-dev postgresql libpq-dev openssl
  libcairo2-dev libfontconfig-dev fonts-dejavu-core librsvg2-bin poppler-utils
  python3 time procps curl
  man-db mandoc systemd-container
  clang-format clang-tidy
  chromium fonts-dejavu-core
)
# The web page is bundled with Node.js and npm at build time; a Node.js from elsewhere
# (nodesource, nvm) that brings its own npm is used as it is.
if ! command -v npm >/dev/null 2>&1 || ! command -v node >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# console-data asks about keymaps through debconf; answer for it.
echo "console-data console-data/keymap/policy select Don't touch keymap" | $SUDO debconf-set-selections 2>/dev/null || true
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
# Debian's prometheus package also runs a server of its own where systemd runs; the
# tests start theirs on a free loopback port and need none.
if [[ " ${missing[*]} " == *" prometheus "* ]] && [ -d /run/systemd/system ]; then
  echo "install-deps: prometheus.service now runs on :9090; the tests do not need it" \
    "(sudo systemctl disable --now prometheus)"
fi
# So do mosquitto's and PostgreSQL's: the tests start brokers and clusters of their own.
for svc in mosquitto postgresql; do
  if [[ " ${missing[*]} " == *" $svc "* ]] && [ -d /run/systemd/system ]; then
    echo "install-deps: $svc.service now runs; the tests do not need it (sudo systemctl disable --now $svc)"
  fi
done
