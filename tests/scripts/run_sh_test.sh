#!/usr/bin/env bash
# scripts/run.sh on a stand-in tree: it builds the program alone, makes the demo only
# when the server lists no set of books, and never hands QX_ADMIN_PASSWORD to the
# program it starts, whether the password was exported or made up.
set -euo pipefail
RUN_SH=$1
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir -p "$T/scripts" "$T/build/src/app"
cp "$RUN_SH" "$T/scripts/run.sh"
cat > "$T/scripts/deps.sh" <<'STUB'
#!/usr/bin/env bash
echo "deps" >> "$QX_TEST_LOG"
STUB
cat > "$T/scripts/build.sh" <<'STUB'
#!/usr/bin/env bash
echo "build $*" >> "$QX_TEST_LOG"
STUB
cat > "$T/build/src/app/quorvex" <<'STUB'
#!/usr/bin/env bash
echo "quorvex $* password=${QX_ADMIN_PASSWORD-none}" >> "$QX_TEST_LOG"
if [ "${1:-}" = "--list-books" ] && [ -f "$QX_TEST_BOOKS" ]; then cat "$QX_TEST_BOOKS"; fi
if [ "${1:-}" = "--init-demo" ]; then
  echo velta_demo > "$QX_TEST_BOOKS"
  mkdir -p "$QX_TEST_DATA" && : > "$QX_TEST_DATA/velta_demo.db"
fi
exit 0
STUB
chmod +x "$T/scripts/"*.sh "$T/build/src/app/quorvex"
export QX_TEST_LOG="$T/log" QX_TEST_BOOKS="$T/books" QX_TEST_DATA="$T/data"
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
exit $fail
