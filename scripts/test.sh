#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite on SQLite and then on
# a private PostgreSQL cluster that lives only for this run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The exports of reports are checked in the programs a user opens them with: the
# word processor (headless, converting to PDF) and the PDF tools that read pages back.
# (A LibreOffice already installed, with or without its windows, is kept.)
missing=""
command -v soffice >/dev/null 2>&1 || missing="$missing libreoffice-writer-nogui"
command -v pdfinfo >/dev/null 2>&1 || missing="$missing poppler-utils"
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
# a warning is a fault like any other: it fails the build here
QX_WERROR=1 scripts/build.sh
# Each test program makes its own set of books, so they run side by side; the few
# that list every set of books on the server are marked to run alone.
JOBS=${QX_TEST_JOBS:-4}

echo "=== suite on SQLite"
(cd "${QX_BUILD_DIR:-build}" && QX_TEST_DRIVER=sqlite ctest --output-on-failure -j "$JOBS")

echo "=== suite on PostgreSQL"
PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
PGDIR=$(mktemp -d /tmp/qx-pg.XXXXXX)
PGPORT=${QX_PG_TEST_PORT:-54329}
as_pg() {
  # the server refuses to run as root
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$PGDIR"; fi
stop_pg() {
  as_pg "$PGBIN/pg_ctl" -D "$PGDIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PGDIR"
}
trap stop_pg EXIT
as_pg "$PGBIN/initdb" -D "$PGDIR/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
as_pg "$PGBIN/pg_ctl" -D "$PGDIR/data" -l "$PGDIR/server.log" -w \
  -o "-k $PGDIR -p $PGPORT -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off" start >/dev/null
(cd "${QX_BUILD_DIR:-build}" && QX_TEST_DRIVER=postgres QX_PG_HOST="$PGDIR" QX_PG_PORT="$PGPORT" QX_PG_USER=postgres ctest --output-on-failure -j "$JOBS")
# The background report run under ThreadSanitizer, on each engine: a build of its own
# (about two minutes on three cores) and some fifteen seconds a run.
echo "=== background report runs under ThreadSanitizer"
QX_TEST_DRIVER=sqlite scripts/tsan.sh
QX_TEST_DRIVER=postgres QX_PG_HOST="$PGDIR" QX_PG_PORT="$PGPORT" QX_PG_USER=postgres scripts/tsan.sh
echo "=== both engines passed"
