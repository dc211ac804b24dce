#!/usr/bin/env bash
# Installs what is missing, builds the program, and starts it on the settings of
# velta.ini in the checkout's root when there is one.
# When the server of velta.ini holds no set of books yet, it first makes "velta_demo"
# (on SQLite in data/, on PostgreSQL as a database of that server) through the
# program's own creation routine, with a first administrator: code QX_ADMIN_USER
# (default ADMIN), password QX_ADMIN_PASSWORD, or a random one that is printed once
# and stored only as a hash. The password is never passed on to the running program.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
scripts/deps.sh
# the program alone: the test programs are built by scripts/test.sh
scripts/build.sh quorvex
APPDIR=${QX_BUILD_DIR:-build}/src/app
# The settings: a velta.ini in the checkout's root (written before the first build,
# when the program's folder does not exist yet) goes beside the program on every
# start; without one, the first start writes one for SQLite with data/ as its folder.
if [ -f "$ROOT/velta.ini" ]; then
  cp "$ROOT/velta.ini" "$APPDIR/velta.ini"
elif [ ! -f "$APPDIR/velta.ini" ]; then
  mkdir -p "$ROOT/data"
  printf '[connection]\ndriver=sqlite\nsource=%s\n' "$ROOT/data" > "$APPDIR/velta.ini"
fi
# the program lists the sets of books of whichever server velta.ini names
# (when the server cannot be reached, the program itself says so on its start)
if BOOKS=$(QT_QPA_PLATFORM=offscreen "$APPDIR/quorvex" --list-books) && [ -z "$BOOKS" ]; then
  export QX_ADMIN_USER="${QX_ADMIN_USER:-ADMIN}"
  if [ -z "${QX_ADMIN_PASSWORD:-}" ]; then
    QX_ADMIN_PASSWORD=$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 10)
    echo "First administrator: $QX_ADMIN_USER, password: $QX_ADMIN_PASSWORD (shown only now)"
  fi
  QX_ADMIN_PASSWORD="$QX_ADMIN_PASSWORD" QT_QPA_PLATFORM=offscreen "$APPDIR/quorvex" --init-demo
fi
# whatever was exported, the running program never inherits the password
unset QX_ADMIN_PASSWORD
exec "$APPDIR/quorvex" "$@"
