#!/usr/bin/env bash
# Debian packages the build, the tests and the program need (poppler-utils:
# the tests read printed PDF files back with pdftotext, pdfinfo and pdftoppm;
# unzip, python3 and python3-openpyxl: they read written workbooks and
# comma-separated files back; desktop-file-utils: they validate the desktop
# entry that `cmake --install` puts in place; postgresql, libqt6sql6-psql and
# libpq-dev: companies kept on a PostgreSQL server, and the tests' throwaway cluster;
# libcups2-dev: a print to a printer is handed to CUPS as one job;
# xvfb, openbox, xdotool and x11-utils: the tests that look at windows on a
# desktop run the program under an X server and a window manager of their
# own, drive it with X input and read what the X server shows; locales: the
# sources scripts/test.sh makes the tests' en_US, de_DE and fr_FR locales from).
set -euo pipefail
pkgs=(g++ cmake ninja-build pkg-config qt6-base-dev libqt6sql6-sqlite libsqlite3-dev sqlite3
      libxlsxwriter-dev fonts-liberation poppler-utils unzip python3 python3-openpyxl desktop-file-utils
      postgresql libqt6sql6-psql libpq-dev xvfb openbox xdotool x11-utils libxcb1-dev locales
      libcups2-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
