#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Non-interactive and idempotent: when everything is present it only asks dpkg.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libudev-dev udev
  libsqlite3-dev sqlite3 systemd
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n shared-mime-info libglib2.0-bin fonts-noto-cjk fonts-dejavu-core fontconfig poppler-utils
  libreoffice-calc libreoffice-dev
  gnuplot-nox python3-pandas
  librsvg2-bin man-db desktop-file-utils xdg-utils libfile-mimeinfo-perl appstream dpkg-dev lintian
  clang libclang-rt-14-dev
  libmosquitto-dev mosquitto mosquitto-clients libcanberra-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
