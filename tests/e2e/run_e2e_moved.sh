#!/usr/bin/env bash
# A window moved right after it shows stays where it was moved:
#
#   E2E_WINDOW_MANAGER=NAME tests/e2e/run_e2e_moved.sh PATH/TO/cisbrowser
#
# Under Xvfb with no window manager (NAME "none", the default) or with twm,
# neither of which tells the program the frame around its window, the
# program is started from a stored 700 x 480 and its window, not yet active,
# is moved to 10,10 as soon as it is on the screen. It must open centred,
# then stay where it was moved while it is left alone; Esc must then close
# it and store that place and the size. Skipped when the window manager is
# not installed.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

readonly MANAGER=${E2E_WINDOW_MANAGER:-none}
E2E_TOOLS=(xwininfo xprop)
[ "$MANAGER" = none ] || E2E_TOOLS+=("$MANAGER")

# The window's place on the screen, "X,Y" (its own rectangle's).
place_of() {
  local shown
  shown=$(shown_geometry "$1") || return 1
  read -r x y _ <<<"$shown"
  echo "$x,$y"
}

scenario() {
  start_window_manager "$MANAGER" || exit $SKIP
  # The pointer out of the way: twm gives the focus to the window under it.
  xdotool mousemove 0 $((SCREEN_H - 1))
  printf '[cisbrowser]\r\nForm_CIS=100:50:700:480\r\n' >"$INI"
  start_program
  local window centred place moved="10,10" deadline
  window=$(await_window '^Pharvela - Corvanel') || exit 1
  centred=$(place_of "$window") || fail "the window is not on the screen"
  xdotool windowmove "$window" 10 10 || fail "cannot move the window"
  [ "$centred" = "$(((SCREEN_W - 700) / 2)),$(((SCREEN_H - 480) / 2))" ] ||
    fail "the window showed at $centred, not centred"
  # It gets there, and stays there while nothing else happens to it.
  deadline=$((SECONDS + 5))
  until [ "$(place_of "$window")" = "$moved" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the window never stayed at $moved"
    sleep 0.05
  done
  local polls
  for ((polls = 0; polls < 20; polls++)); do
    sleep 0.1
    place=$(place_of "$window") || fail "the window went from the screen"
    [ "$place" = "$moved" ] || fail "moved to $moved, the window jumped back to $place"
  done
  focus "$window"
  place=$(place_of "$window")
  [ "$place" = "$moved" ] || fail "moved to $moved, the window jumped to $place once active"
  xdotool key Escape || fail "cannot press Esc"
  await_end
  local geometry
  geometry=$(check_settings "$PROG/cis.txt") || exit 1
  echo "$MANAGER: shown at $centred, moved to $moved before it was ever active, stayed there;" \
    "stored $geometry"
  [ "$geometry" = "10:10:700:480" ] || fail "stored '$geometry', expected 10:10:700:480"
}

e2e_main "$@"
