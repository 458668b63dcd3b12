#!/usr/bin/env bash
# The main window's size under a window manager, on a busy machine:
#
#   tests/e2e/run_e2e_geometry.sh PATH/TO/cisbrowser
#
# Under Xvfb with openbox, with one busy loop per processor for the whole
# scenario, the program is started and closed again (Esc in the empty search
# field) several times in a row from each of these settings:
#
# - no settings file, then the size that start stored: the window has the
#   client area of its definition (686 wide), framed;
# - a stored 700 x 480, and the definition's size as a start without a
#   window manager stores it (686 x 460): the window takes it as its outer
#   size;
# - a stored 250 x 200, smaller than the controls need: taken as stored too.
#
# At each start the window manager's frame around the window must have the
# expected outer size and be centred on the screen, and the window must ask
# the window manager for no minimum size; after the close the settings file
# must hold the size that was shown. E2E_GEOMETRY_RUNS sets the number of
# starts from each stored size.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

E2E_TOOLS=(openbox xwininfo xprop setpriv)
readonly RUNS=${E2E_GEOMETRY_RUNS:-3}

# The window's own rectangle and the window manager's frame extents, as
# "LEFT TOP WIDTH HEIGHT FRAME_LEFT FRAME_RIGHT FRAME_TOP FRAME_BOTTOM";
# fails while the window is not framed.
window_and_frame() {
  local window=$1 extents
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null) || return 1
  [[ $extents =~ =\ *([0-9]+),\ *([0-9]+),\ *([0-9]+),\ *([0-9]+) ]] || return 1
  xwininfo -id "$window" 2>/dev/null | awk -v extents="${BASH_REMATCH[*]:1}" '
    /Absolute upper-left X:/ { x = $NF }
    /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF }
    /^ *Height:/ { h = $NF }
    END { if (w != "") print x, y, w, h, extents; else exit 1 }'
}

# One start and close. Fails unless the window manager's frame around the
# window is centred and has the outer size EXPECTED ("W:H"; when empty, any
# size that holds still for a moment), the window has the client width
# CLIENT_WIDTH (when given) and asks the window manager for no minimum size,
# and the close stores the outer size shown. Sets `outer` to that size.
outer=""
start_and_close() {
  local label=$1 expected=$2 client_width=${3:-} window shown="" last="" same=0
  local deadline x y w h left right top bottom
  start_program
  window=$(await_window '^Pharvela - Corvanel') || exit 1
  focus "$window"
  # The frame as the window manager has it, once it is the one expected
  # (or, with none expected, once it holds still): the window may be placed
  # again when its frame becomes known.
  deadline=$((SECONDS + 5))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if shown=$(window_and_frame "$window"); then
      read -r x y w h left right top bottom <<<"$shown"
      outer="$((w + left + right)):$((h + top + bottom))"
      if [ -n "$expected" ]; then
        [ "$outer" = "$expected" ] && break
      else
        [ "$shown" = "$last" ] && same=$((same + 1)) || same=0
        [ "$same" -ge 3 ] && break
      fi
    fi
    last=$shown
    sleep 0.1
  done
  [ -n "$shown" ] || fail "$label: the window manager did not frame the window"
  local minimum
  minimum=$(xprop -id "$window" WM_NORMAL_HINTS 2>/dev/null |
    awk '/program specified minimum size:/ { print $(NF - 2), $NF }')
  xdotool key Escape || fail "cannot press Esc"
  await_end
  local geometry
  geometry=$(check_settings "$PROG/cis.txt") || exit 1

  local outer_left=$((x - left)) outer_top=$((y - top))
  echo "$label: client ${w}x$h, frame $left/$top/$right/$bottom," \
    "outer $outer at $outer_left,$outer_top; stored $geometry"
  [ -z "$expected" ] || [ "$outer" = "$expected" ] ||
    fail "$label: the window showed $outer outside, expected $expected"
  [ -z "$client_width" ] || [ "$w" = "$client_width" ] ||
    fail "$label: the client area is $w wide, expected $client_width"
  local width=${outer%:*} height=${outer#*:}
  [ "$outer_left,$outer_top" = "$(((SCREEN_W - width) / 2)),$(((SCREEN_H - height) / 2))" ] ||
    fail "$label: the frame ($outer) is at $outer_left,$outer_top, not centred on the screen"
  [ "${geometry#*:*:}" = "$outer" ] || fail "$label: stored '$geometry', but the window showed $outer"
  [ -z "$minimum" ] || [ "$minimum" = "1 1" ] ||
    fail "$label: the window asks the window manager for a minimum size of $minimum"
}

# RUNS starts from the stored geometry VALUE; each must show and store the
# outer size EXPECTED.
starts_from() {
  local value=$1 expected=$2 run
  for ((run = 1; run <= RUNS; run++)); do
    printf '[cisbrowser]\r\nForm_CIS=%s\r\n' "$value" >"$INI"
    start_and_close "Form_CIS=$value, start $run" "$expected"
  done
}

# Every processor busy for the whole scenario. The loops are ended on every
# way out, and end by themselves should the scenario be killed.
load_machine() {
  local cpu
  for ((cpu = 0; cpu < $(nproc); cpu++)); do
    setpriv --pdeathsig KILL yes >/dev/null &
    extra_cleanup+=("kill $! 2>/dev/null")
  done
}

scenario() {
  start_window_manager || exit $SKIP
  load_machine
  echo "$(nproc) busy loops; $RUNS starts from each stored size"

  # No settings file: the definition's client area, framed; the next starts
  # keep the size it stored.
  local first run
  start_and_close "no settings file" "" 686
  first=$outer
  for ((run = 2; run <= RUNS; run++)); do
    start_and_close "the size stored by the first start, start $run" "$first" 686
  done
  echo "no settings file: the window opened with its defined client area and stored $first," \
    "kept from run to run"

  starts_from 100:50:700:480 700:480
  starts_from 100:50:686:460 686:460
  starts_from 100:50:250:200 250:200
  echo "stored 700:480, 686:460 and 250:200: each shown and stored back as it was, every time"
}

e2e_main "$@"
