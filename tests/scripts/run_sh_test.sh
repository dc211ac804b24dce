#!/usr/bin/env bash
# scripts/run.sh on a stand-in tree: it builds the program alone, makes the demo only
# when the server lists no set of books, and never hands QX_ADMIN_PASSWORD to the
# program it starts, whether the password was exported or made up; a velta.ini in the
# checkout's root goes beside the program, otherwise the first start writes one for SQLite.
set -euo pipefail
RUN_SH=$1
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir -p "$T/scripts"
cp "$RUN_SH" "$T/scripts/run.sh"
cat > "$T/scripts/deps.sh" <<'STUB'
#!/usr/bin/env bash
echo "deps" >> "$QX_TEST_LOG"
STUB
# the build makes the program's folder, as a first build does
cat > "$T/scripts/build.sh" <<'STUB'
#!/usr/bin/env bash
echo "build $*" >> "$QX_TEST_LOG"
mkdir -p build/src/app && cp "$QX_TEST_PROGRAM" build/src/app/quorvex
STUB
cat > "$T/quorvex" <<'STUB'
#!/usr/bin/env bash
echo "quorvex $* password=${QX_ADMIN_PASSWORD-none}" >> "$QX_TEST_LOG"
if [ "${1:-}" = "--list-books" ] && [ -f "$QX_TEST_BOOKS" ]; then cat "$QX_TEST_BOOKS"; fi
if [ "${1:-}" = "--init-demo" ]; then
  echo velta_demo > "$QX_TEST_BOOKS"
  mkdir -p "$QX_TEST_DATA" && : > "$QX_TEST_DATA/velta_demo.db"
fi
exit 0
STUB
chmod +x "$T/scripts/"*.sh "$T/quorvex"
export QX_TEST_LOG="$T/log" QX_TEST_BOOKS="$T/books" QX_TEST_DATA="$T/data" QX_TEST_PROGRAM="$T/quorvex"
unset QX_BUILD_DIR
fail=0
expect() {  # expect <what> <grep pattern>
  if ! grep -qx -- "$2" "$T/log"; then echo "FAIL: $1"; echo "--- log:"; cat "$T/log"; fail=1; fi
}
refuse() {
  if grep -qx -- "$2" "$T/log"; then echo "FAIL: $1"; echo "--- log:"; cat "$T/log"; fail=1; fi
}

# first run, password exported: the demo gets it, the program does not
: > "$T/log"
QX_ADMIN_PASSWORD=exported-secret "$T/scripts/run.sh" --some-arg > "$T/out" 2>&1
expect "builds the program alone" "build quorvex"
refuse "builds everything" "build "
expect "makes the demo with the exported password" "quorvex --init-demo password=exported-secret"
expect "starts the program without the password" "quorvex --some-arg password=none"
refuse "the started program sees the password" "quorvex --some-arg password=exported-secret"
grep -qx "driver=sqlite" "$T/build/src/app/velta.ini" && grep -qx "source=$T/data" "$T/build/src/app/velta.ini" \
  || { echo "FAIL: the first start writes no SQLite settings"; cat "$T/build/src/app/velta.ini"; fail=1; }

# a later run, password still exported: no demo, and still not passed on
: > "$T/log"
QX_ADMIN_PASSWORD=exported-secret "$T/scripts/run.sh" > "$T/out" 2>&1
refuse "makes a demo although books exist" "quorvex --init-demo.*"
expect "starts the program without the password" "quorvex  password=none"
refuse "the started program sees the password" "quorvex  password=exported-secret"

# first run without a password: one is made up, given to the demo only
rm -rf "$T/books" "$T/data"
: > "$T/log"
env -u QX_ADMIN_PASSWORD "$T/scripts/run.sh" > "$T/out" 2>&1
grep -q "First administrator: ADMIN, password: " "$T/out" || { echo "FAIL: the made-up password is not shown"; fail=1; }
made=$(sed -n 's/.*password: \([A-Za-z0-9]*\) (shown only now)/\1/p' "$T/out")
expect "the demo gets the made-up password" "quorvex --init-demo password=$made"
expect "starts the program without the password" "quorvex  password=none"

# a fresh checkout with the server's settings in its root, before anything is built:
# they reach the program's folder, also over settings written there before
rm -rf "$T/build" "$T/books" "$T/data"
printf '[connection]\ndriver=postgres\nsource=/tmp/sock:5440\n' > "$T/velta.ini"
: > "$T/log"
QX_ADMIN_PASSWORD=pw "$T/scripts/run.sh" > "$T/out" 2>&1
cmp -s "$T/velta.ini" "$T/build/src/app/velta.ini" || { echo "FAIL: the root's velta.ini is not beside the program"; fail=1; }
expect "makes the demo on that server" "quorvex --init-demo password=pw"
printf '[connection]\ndriver=sqlite\n' > "$T/build/src/app/velta.ini"
QX_ADMIN_PASSWORD=pw "$T/scripts/run.sh" > "$T/out" 2>&1
cmp -s "$T/velta.ini" "$T/build/src/app/velta.ini" || { echo "FAIL: the root's velta.ini does not replace the program's"; fail=1; }
exit $fail
