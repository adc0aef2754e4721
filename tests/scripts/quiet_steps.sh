#!/bin/sh
# scripts/build says what it does in one line per step, and nothing on a tree that is built; a
# fresh npm ci has no install script to warn about. scripts/build runs in a copy of its folder
# with a stand-in cmake that plays ninja's output, so the real build is not touched.
set -eu
root="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/build" "$work/bin"
cp "$root/scripts/build" "$work/scripts/build"
: >"$work/build/build.ninja"
cat >"$work/bin/cmake" <<'STAND_IN'
#!/bin/sh
cat "$NINJA_SAYS"
STAND_IN
chmod +x "$work/bin/cmake"
fail() { echo "$1"; echo "--- it printed:"; cat "$work/out"; exit 1; }

printf '[0/2] Re-checking globbed directories...\nninja: no work to do.\n' >"$work/built"
NINJA_SAYS="$work/built" PATH="$work/bin:$PATH" bash "$work/scripts/build" >"$work/out" 2>&1 </dev/null
[ ! -s "$work/out" ] || fail "a built tree is not silent"

printf '[0/3] Re-checking globbed directories...\n[1/3] Building CXX object a.o\n[2/3] Building CXX object b.o\n[3/3] Linking CXX executable lumisoria\n' >"$work/steps"
NINJA_SAYS="$work/steps" PATH="$work/bin:$PATH" bash "$work/scripts/build" >"$work/out" 2>&1 </dev/null
grep -qx "build: building (the output goes to build/build.log)" "$work/out" || fail "the build is not announced"
grep -qx "build: built in [0-9]* s" "$work/out" || fail "the end of the build is not told"
[ "$(wc -l <"$work/out")" -eq 2 ] || fail "off a terminal the build is two lines"
! grep -q "$(printf '\r')" "$work/out" || fail "a log gets rewritten lines"

# Every package of the lock file with install scripts is allowed or denied in package.json.
node -e '
  const lock = require(process.argv[1] + "/package-lock.json");
  const allowed = require(process.argv[1] + "/package.json").allowScripts ?? {};
  const open = Object.entries(lock.packages)
    .filter(([, entry]) => entry.hasInstallScript)
    .map(([path]) => path.slice(path.lastIndexOf("node_modules/") + 13))
    .filter((name) => !(name in allowed));
  if (open.length) { console.log("install scripts npm warns about: " + open.join(", ")); process.exit(1); }
' "$root"
echo "scripts say each step and npm has nothing to warn about"
