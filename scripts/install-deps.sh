#!/usr/bin/env bash
# Installs the Debian packages gamehost builds and runs with; only what is missing, non-interactive.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git curl ca-certificates
  libcurl4-openssl-dev libzip-dev libsqlite3-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libx11-dev
  fonts-noto-core fonts-noto-cjk fonts-droid-fallback fonts-dejavu-core
  libfribidi-dev nlohmann-json3-dev libvalijson-dev libspdlog-dev libcli11-dev libsodium-dev libcpp-httplib-dev
  # the script runtime: Mono with the C# compiler to build, and what the player needs to run
  libmono-2.0-dev mono-mcs libmonosgen-2.0-1 libmono-corlib4.5-dll libmono-system4.0-cil
  # the script debugger client the tests attach with
  mono-runtime libmono-debugger-soft4.0a-cil
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # SHA-256 (libcrypto); the HTTPS test: its content server (cpp-httplib over OpenSSL) and its
  # certificates (the openssl tool)
  libssl-dev openssl
  clang libclang-rt-14-dev
  # the window tests: a private X server and real X events (xdotool; xprop and xwininfo)
  xvfb xdotool x11-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
