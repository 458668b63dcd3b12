#!/usr/bin/env bash
# Any stored size shows a window:
#
#   E2E_WINDOW_MANAGER=NAME tests/e2e/run_e2e_small_windows.sh PATH/TO/cisbrowser
#
# Under Xvfb with the window manager NAME (openbox when unset; icewm; none),
# the program is started from stored sizes too small for the window
# manager's frame, or for any window at all (no width, no height, negative),
# and from small sizes that leave a pixel inside the frame. Each time the
# window must show, with at least 1 x 1 pixel inside the frame, and with its
# outer size as stored where that leaves a pixel inside; Esc twice must close
# it, and the settings file must then hold the outer size that was shown.
# Skipped when the window manager is not installed.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

readonly MANAGER=${E2E_WINDOW_MANAGER:-openbox}
E2E_TOOLS=(xwininfo xprop)
[ "$MANAGER" = none ] || E2E_TOOLS+=("$MANAGER")

# The stored values tried under each window manager. The frame of openbox's
# theme here is 2 x 25 pixels, icewm's 10 x 29.
case $MANAGER in
  openbox) VALUES=(0:0:300:25 0:0:2:200 0:0:1:1 0:0:0:0 0:0:-5:-5 0:0:302:26) ;;
  icewm) VALUES=(0:0:302:26 0:0:400:30) ;;
  *) VALUES=(0:0:0:0 0:0:0:300 0:0:1:1) ;;
esac

# One start from the stored VALUE and its close.
start_and_close() {
  local value=$1 asked_w asked_h window shown="" outer="" expected=""
  local x y w h left right top bottom deadline
  IFS=: read -r _ _ asked_w asked_h <<<"$value"
  printf '[cisbrowser]\r\nForm_CIS=%s\r\n' "$value" >"$INI"
  start_program
  # Shown: on the screen (a window never mapped is never found).
  window=$(await_window '^Pharvela - Corvanel') || exit 1
  # The outer size expected: as stored, but with at least a pixel inside the
  # frame. A window manager that publishes its frame has done so once the
  # window is on the screen; the window may be placed again meanwhile.
  deadline=$((SECONDS + 5))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if shown=$(shown_geometry "$window"); then
      read -r x y w h left right top bottom <<<"$shown"
      if [ "$left" = - ]; then
        [ "$MANAGER" = none ] && left=0 right=0 top=0 bottom=0
      fi
      if [ "$left" != - ]; then
        outer="$((w + left + right)):$((h + top + bottom))"
        expected="$((asked_w > left + right + 1 ? asked_w : left + right + 1)):$((asked_h > top + bottom + 1 ? asked_h : top + bottom + 1))"
        [ "$outer" = "$expected" ] && break
      fi
    fi
    sleep 0.1
  done
  [ -n "$outer" ] || fail "Form_CIS=$value: the window is not on the screen with a frame ($shown)"
  [ "$outer" = "$expected" ] ||
    fail "Form_CIS=$value: the window shows ${w}x$h inside a frame $left/$right/$top/$bottom," \
      "outer $outer; expected $expected"
  focus "$window"
  escape_twice_and_await_end
  local geometry
  geometry=$(check_settings "$PROG/cis.txt") || exit 1
  echo "Form_CIS=$value: client ${w}x$h, frame $left/$right/$top/$bottom, outer $outer;" \
    "stored $geometry"
  [ "${geometry#*:*:}" = "$outer" ] ||
    fail "Form_CIS=$value: stored '$geometry', but the window showed $outer"
}

scenario() {
  start_window_manager "$MANAGER" || exit $SKIP
  # The pointer out of the way, so that no window manager gives the window
  # the focus for it.
  xdotool mousemove 0 $((SCREEN_H - 1))
  local value
  for value in "${VALUES[@]}"; do
    start_and_close "$value"
  done
  echo "$MANAGER: every stored size showed a window, closed by Esc, its outer size stored"
}

e2e_main "$@"
