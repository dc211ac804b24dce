#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the embedded database.
# The first time, when the data folder holds no set of books, it makes "velta_demo"
# with a first administrator: code QX_ADMIN_USER (default ADMIN), password
# QX_ADMIN_PASSWORD, or a random one that is printed once and stored only as a hash.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
scripts/deps.sh
scripts/build.sh
APPDIR=build/src/app
if [ ! -f "$APPDIR/velta.ini" ]; then
  mkdir -p "$ROOT/data"
  printf '[connection]\ndriver=sqlite\nsource=%s\n' "$ROOT/data" > "$APPDIR/velta.ini"
fi
if ! ls "$ROOT"/data/velta*.db >/dev/null 2>&1 && grep -q 'driver=sqlite' "$APPDIR/velta.ini"; then
  export QX_ADMIN_USER="${QX_ADMIN_USER:-ADMIN}"
  if [ -z "${QX_ADMIN_PASSWORD:-}" ]; then
    QX_ADMIN_PASSWORD=$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 10)
    echo "First administrator: $QX_ADMIN_USER, password: $QX_ADMIN_PASSWORD (shown only now)"
  fi
  export QX_ADMIN_PASSWORD
  QT_QPA_PLATFORM=offscreen "$APPDIR/quorvex" --init-demo
  unset QX_ADMIN_PASSWORD
fi
exec "$APPDIR/quorvex" "$@"
