#!/usr/bin/env bash
# Every box shows with its whole frame in the middle of the primary screen:
#
#   E2E_WINDOW_MANAGER=NAME [E2E_SCALE_FACTORS="1.5 2"] \
#     tests/e2e/run_e2e_boxes.sh PATH/TO/cisbrowser
#
# Under Xvfb with the window manager NAME (openbox when unset; icewm,
# fluxbox, metacity, twm, or "none" for no manager), the real program shows
# its boxes, reached by keys alone:
# - the message "Entrez tout ou partie d'un nom de médicament sans accent"
#   (captioned with the program's title): Enter in the empty search field,
#   with a CIS file in the program folder; answered with Enter;
# - the warning "Avertissement": a name and Enter with no CIS file;
#   answered with Esc (Cancel: no browser is started);
# - the error box of a stored size that is no number (Form_CIS=abc:...),
#   shown at start-up before the main window; answered with Enter;
# - the message and the warning again, the main window first moved to the
#   screen's top left corner (the boxes go to the screen's middle, not over
#   the window).
# Each box's frame (its own rectangle and the frame extents its window
# manager publishes; its own rectangle alone when none are published) must
# come to the middle of the screen, left = (screen width - frame width) / 2
# and top likewise, and stay there for half a second; on a scaled screen
# (each factor of E2E_SCALE_FACTORS in turn, QT_SCALE_FACTOR) within one of
# the program's pixels. Each box is answered with a key after it was given
# the keyboard, and the program is then closed with Esc. Skipped when the
# window manager is not installed.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

readonly MANAGER=${E2E_WINDOW_MANAGER:-openbox}
readonly FACTORS=${E2E_SCALE_FACTORS:-1}
E2E_TOOLS=(xwininfo xprop awk)
[ "$MANAGER" = none ] || E2E_TOOLS+=("$MANAGER")

readonly MAIN='^Pharvela - Corvanel'
# The program's title, made from its file name.
readonly TITLE='^cisbrowser$'

factor=1 # the scale factor of the running program

# Awaits box $2 centred on the screen; $1 names it.
box_centred() {
  await_centred "$MANAGER, factor $factor, $1" "$2" "$factor"
}

# Gives box $1 the keyboard and presses the key $2; the box must go.
answer() {
  local box=$1 key=$2 waited
  focus "$box"
  xdotool key "$key" || fail "cannot press $key"
  for ((waited = 0; waited < WAIT * 10; waited++)); do
    xwininfo -id "$box" 2>/dev/null | grep -q IsViewable || return 0
    sleep 0.1
  done
  fail "the box did not go after $key"
}

# Starts the program, from a program folder with or without its CIS file.
start_with_base() {
  rm -f "$INI" "$PROG/cis.txt"
  if [ "$1" = yes ]; then
    cis_line 60234100 "DOLIPRANE 500 mg, comprimé" comprimé orale "Autorisation active" \
      "Procédure nationale" Commercialisée 12/03/2001 "" "" " SANOFI AVENTIS FRANCE" Non \
      >"$PROG/cis.txt"
  fi
  : >"$WORK/program.log"
  QT_SCALE_FACTOR=$factor start_program
}

# Moves the main window $1 to the screen's top left corner and waits until
# it is there.
move_to_corner() {
  local main=$1 deadline x y
  xdotool windowmove "$main" 0 0 || fail "cannot move the main window"
  deadline=$((SECONDS + 5))
  while :; do
    read -r x y _ <<<"$(frame_of "$main")"
    [ "${x:-999}" -lt 50 ] && [ "${y:-999}" -lt 50 ] && break
    [ "$SECONDS" -lt "$deadline" ] || fail "the main window did not go to the corner ($x,$y)"
    sleep 0.05
  done
}

# The message for an empty search, the main window centred or moved.
message_box() {
  local moved=$1 main box
  start_with_base yes
  main=$(await_window "$MAIN") || exit 1
  [ "$moved" = moved ] && move_to_corner "$main"
  focus "$main"
  xdotool key Return || fail "cannot press Enter"
  box=$(await_window "$TITLE") || exit 1
  box_centred "message${moved:+, main window in the corner}" "$box"
  answer "$box" Return
  focus "$main"
  escape_twice_and_await_end
}

# The warning of a search with no base, answered with Cancel.
warning_box() {
  local moved=$1 main box
  start_with_base no
  main=$(await_window "$MAIN") || exit 1
  [ "$moved" = moved ] && move_to_corner "$main"
  focus "$main"
  xdotool type --delay 40 doli || fail "cannot type"
  xdotool key Return || fail "cannot press Enter"
  box=$(await_window '^Avertissement$') || exit 1
  box_centred "warning${moved:+, main window in the corner}" "$box"
  answer "$box" Escape
  focus "$main"
  escape_twice_and_await_end
}

# The error box of a stored size that is no number, before the main window.
error_box() {
  local main box
  start_with_base yes
  printf '[cisbrowser]\r\nForm_CIS=abc:0:700:480\r\n' >"$INI"
  box=$(await_window "$TITLE") || exit 1
  box_centred "error at start-up" "$box"
  answer "$box" Return
  main=$(await_window "$MAIN") || exit 1
  focus "$main"
  escape_twice_and_await_end
}

scenario() {
  start_window_manager "$MANAGER" || exit $SKIP
  # The pointer out of the way: some managers give the focus to the window
  # under it.
  xdotool mousemove 0 $((SCREEN_H - 1))
  for factor in $FACTORS; do
    message_box ""
    warning_box ""
    error_box
    message_box moved
    warning_box moved
  done
}

e2e_main "$@"
