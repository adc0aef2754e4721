#!/bin/sh
# Right-edge anchoring on a headless Weston: the narrower window's next buffer is attached 60
# pixels further right while anchored, and at 0 without anchoring.
set -eu
client="$1"
command -v weston >/dev/null || { echo "no weston"; exit 77; }
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'kill "$compositor" 2>/dev/null || true; rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket=anchoring --idle-time=0 >"$runtime/weston.log" 2>&1 &
compositor=$!
tries=0
until [ -S "$runtime/anchoring" ]; do
  tries=$((tries + 1))
  [ "$tries" -lt 200 ] || { cat "$runtime/weston.log"; echo "weston did not start"; exit 1; }
  kill -0 "$compositor" || { cat "$runtime/weston.log"; echo "weston ended"; exit 1; }
  sleep 0.05
done

run() {
  XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=anchoring GDK_BACKEND=wayland WAYLAND_DEBUG=client timeout 30 "$client" "$1" 2>"$runtime/$1.log"
  grep -q "client: done" "$runtime/$1.log" || { tail -20 "$runtime/$1.log"; echo "the $1 client did not finish"; exit 1; }
}

# The surface attaches of the toplevel: the first wl_surface made after xdg_wm_base exists.
attaches() {
  surface=$(grep -o 'xdg_wm_base@[0-9]*\.get_xdg_surface(new id xdg_surface@[0-9]*, wl_surface@[0-9]*)' "$runtime/$1.log" | head -1 | grep -o 'wl_surface@[0-9]*')
  grep -o " -> $surface\.attach(wl_buffer@[0-9]*, -\?[0-9]*, -\?[0-9]*)" "$runtime/$1.log" | sed 's/.*, \(-\?[0-9]*\), \(-\?[0-9]*\))/\1 \2/' | sort -u | tr '\n' ';'
}

run plain
run anchored
plain=$(attaches plain)
anchored=$(attaches anchored)
echo "plain attaches: $plain"
echo "anchored attaches: $anchored"
[ "$plain" = "0 0;" ] || { echo "a plain window moved its buffers"; exit 1; }
case "$anchored" in
  *"60 0;"*) ;;
  *) echo "the anchored window did not move its buffer by the 60 pixels it lost"; exit 1 ;;
esac
# The client's other requests still reached the compositor as they were: both clients ended
# with their frames drawn, and the window geometry became 540 wide.
grep -q "xdg_surface@[0-9]*\.set_window_geometry([0-9]*, [0-9]*, 540, [0-9]*)" "$runtime/anchored.log" || { echo "no 540 geometry"; exit 1; }
