#!/usr/bin/env bash
# Times the program's own routines on a set of books at a firm's scale.
#   scripts/bench.sh [--scale S] [--engine sqlite|postgres|both] [-- Google Benchmark flags]
# Scale 1: 100,000 products, 20,000 customers, 5,000 suppliers, about a million
# document lines. The sets of books are kept under bench-data/ (SQLite files and a
# private PostgreSQL cluster's data folder) and made again only when missing or made
# at another scale. The cold login runs on a private Xvfb (QX_BENCH_XVFB_DISPLAY=N picks
# its display) when Xvfb is installed, offscreen otherwise. Prints: operation, engine,
# median, bound, ratio, target.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SCALE=0.1
ENGINE=both
EXTRA=()
while [ $# -gt 0 ]; do
  case "$1" in
    --scale) SCALE=$2; shift 2 ;;
    --engine) ENGINE=$2; shift 2 ;;
    --) shift; EXTRA=("$@"); break ;;
    *) echo "usage: scripts/bench.sh [--scale S] [--engine sqlite|postgres|both] [-- benchmark flags]" >&2; exit 2 ;;
  esac
done
case "$ENGINE" in sqlite|postgres|both) ;; *) echo "engine: sqlite, postgres or both" >&2; exit 2 ;; esac

scripts/deps.sh
# the benchmark library only for this script; the test build does not need it
if ! dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends libbenchmark-dev
fi

BUILD_DIR=${QX_BENCH_BUILD_DIR:-build-bench}
LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER="
if [ "${QX_CCACHE:-0}" = 1 ] && command -v ccache >/dev/null 2>&1; then LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_BENCH=ON $LAUNCHER >/dev/null
cmake --build "$BUILD_DIR" --target qx_bench_gen qx_bench

DATA="$ROOT/bench-data"
mkdir -p "$DATA"
TABLE="$DATA/table.tsv"
: > "$TABLE"
export QT_QPA_PLATFORM=offscreen

# The cold login is timed on a display server, as a clerk's screen shows it: a private
# Xvfb on a free display (QX_BENCH_XVFB_DISPLAY picks one, e.g. 16) with a light window
# manager when one is installed. Without Xvfb the login runs offscreen and its row says so.
XVFB_PID=""
WM_PID=""
stop_display() {
  if [ -n "$WM_PID" ]; then kill "$WM_PID" 2>/dev/null || true; wait "$WM_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
  WM_PID=""
  XVFB_PID=""
}
start_display() {
  unset QX_BENCH_DISPLAY
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "no Xvfb: the cold login runs offscreen"
    return
  fi
  local n=${QX_BENCH_XVFB_DISPLAY:-20} last
  last=$((n + 40))
  if [ -n "${QX_BENCH_XVFB_DISPLAY:-}" ]; then last=$n; fi
  while [ "$n" -le "$last" ]; do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
      XVFB_PID=$!
      # up once its socket answers; a display taken meanwhile ends this server at once
      for _ in $(seq 1 100); do
        if [ -S "/tmp/.X11-unix/X$n" ] && kill -0 "$XVFB_PID" 2>/dev/null; then break; fi
        if ! kill -0 "$XVFB_PID" 2>/dev/null; then break; fi
        sleep 0.05
      done
      if kill -0 "$XVFB_PID" 2>/dev/null && [ -S "/tmp/.X11-unix/X$n" ]; then
        export QX_BENCH_DISPLAY=":$n"
        break
      fi
      XVFB_PID=""
    fi
    n=$((n + 1))
  done
  if [ -z "${QX_BENCH_DISPLAY:-}" ]; then
    echo "no free display for Xvfb: the cold login runs offscreen"
    return
  fi
  for wm in openbox matchbox-window-manager twm; do
    if command -v "$wm" >/dev/null 2>&1; then
      DISPLAY=$QX_BENCH_DISPLAY "$wm" >/dev/null 2>&1 &
      WM_PID=$!
      break
    fi
  done
  # the window manager's own start is no part of a login
  sleep 1
  echo "=== the cold login on Xvfb $QX_BENCH_DISPLAY${WM_PID:+ with a window manager}"
}
start_display
trap stop_display EXIT

run_sqlite() {
  echo "=== SQLite, scale $SCALE"
  export QX_BENCH_DRIVER=sqlite QX_BENCH_DATA="$DATA/sqlite" QX_BENCH_MARKER="$DATA/sqlite.scale"
  "$BUILD_DIR/bench/qx_bench_gen" --scale "$SCALE"
  "$BUILD_DIR/bench/qx_bench" --table "$TABLE" "${EXTRA[@]}" > "$DATA/sqlite.log"
}

PGBIN=""
PGDATA_DIR="$DATA/pg"
PGSOCK=""
as_pg() {
  # the server refuses to run as root
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
stop_pg() {
  if [ -n "$PGBIN" ] && [ -f "$PGDATA_DIR/postmaster.pid" ]; then
    as_pg "$PGBIN/pg_ctl" -D "$PGDATA_DIR" -m fast stop >/dev/null 2>&1 || true
  fi
  if [ -n "$PGSOCK" ]; then rm -rf "$PGSOCK"; fi
}
run_postgres() {
  echo "=== PostgreSQL, scale $SCALE"
  PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
  PGPORT=${QX_PG_BENCH_PORT:-${QX_PG_TEST_PORT:-54339}}
  PGSOCK=$(mktemp -d /tmp/qx-pgbench.XXXXXX)
  if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$PGSOCK"; fi
  trap 'stop_pg; stop_display' EXIT
  if [ ! -f "$PGDATA_DIR/PG_VERSION" ]; then
    rm -rf "$PGDATA_DIR" "$DATA/postgres.scale"
    mkdir -p "$PGDATA_DIR"
    if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$PGDATA_DIR"; chmod 700 "$PGDATA_DIR"; fi
    as_pg "$PGBIN/initdb" -D "$PGDATA_DIR" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
  fi
  # the data must outlive the run, so the writes are made safely (fsync stays on)
  as_pg "$PGBIN/pg_ctl" -D "$PGDATA_DIR" -l "$PGDATA_DIR/server.log" -w \
    -o "-k $PGSOCK -p $PGPORT -c listen_addresses='' -c shared_buffers=256MB" start >/dev/null
  export QX_BENCH_DRIVER=postgres QX_PG_HOST="$PGSOCK" QX_PG_PORT="$PGPORT" QX_PG_USER=postgres QX_BENCH_MARKER="$DATA/postgres.scale"
  "$BUILD_DIR/bench/qx_bench_gen" --scale "$SCALE"
  "$BUILD_DIR/bench/qx_bench" --table "$TABLE" "${EXTRA[@]}" > "$DATA/postgres.log"
  stop_pg
  trap stop_display EXIT
}

if [ "$ENGINE" = sqlite ] || [ "$ENGINE" = both ]; then run_sqlite; fi
if [ "$ENGINE" = postgres ] || [ "$ENGINE" = both ]; then run_postgres; fi

stop_display
trap - EXIT

echo
echo "=== scale $SCALE (Google Benchmark's own output: bench-data/<engine>.log)"
{
  printf 'operation\tengine\tmedian\tbound\tratio\ttarget\t\n'
  cat "$TABLE"
} | column -t -s $'\t'
