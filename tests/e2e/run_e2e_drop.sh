#!/usr/bin/env bash
# A CIS file dragged from another program onto the main window, as a person
# does it, under a window manager (openbox):
#
#   CIS_DRAG_SOURCE=PATH/TO/cis_drag_source tests/e2e/run_e2e_drop.sh PATH/TO/cisbrowser
#
# The program starts from a folder of its own without a CIS file. Another
# program's window (cis_drag_source, a small window of the tests' own that
# drags a file as a file manager does) opens beside it and takes the
# keyboard. The pointer presses on it, moves in steps onto the main window's
# result list and lets go. The confirmation "Confirmer" and then the
# information "Informations" must come up; each is answered with Enter,
# pressed to whichever window has the keyboard. Then, at once and without a
# click, a name is typed and Enter pressed: the keyboard must be back in the
# main window's search field, so the search runs and the window's caption
# becomes the dropped file's product. Esc twice then ends the program, which
# stores the dropped file's path.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# shellcheck disable=SC2034  # read by e2e_main
E2E_TOOLS=(openbox)
DROPPED_DIR="Mes téléchargements"

prepare() {
  if [ -z "${CIS_DRAG_SOURCE:-}" ] || [ ! -x "$CIS_DRAG_SOURCE" ]; then
    echo "CIS_DRAG_SOURCE must name the cis_drag_source program (built under tests/)" >&2
    return 1
  fi
  mkdir -p "$WORK/$DROPPED_DIR"
  {
    cis_line 60234100 "DOLIPRANE 500 mg, comprimé" comprimé orale "Autorisation active" \
      "Procédure nationale" Commercialisée 12/03/2001 "" "" " SANOFI AVENTIS FRANCE" Non
    cis_line 64793681 "DAFALGAN 500 mg, gélule" gélule orale "Autorisation active" \
      "Procédure nationale" Commercialisée 05/06/2002 "" "" " UPSA" Non
  } >"$WORK/$DROPPED_DIR/CIS.txt"
}

source_pid=""

stop_drag_source() {
  [ -n "$source_pid" ] && kill "$source_pid" 2>/dev/null
  return 0
}

# Opens the drag source at the screen's top left corner, away from the
# centred main window, and waits until it is shown and has the keyboard;
# prints its window id.
start_drag_source() {
  QT_QPA_PLATFORM=xcb "$CIS_DRAG_SOURCE" "$1" 20 20 >"$WORK/source.log" 2>&1 &
  source_pid=$!
  extra_cleanup+=(stop_drag_source)
  local deadline=$((SECONDS + WAIT)) id
  while [ "$SECONDS" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --pid "$source_pid" --name '^Source du glisser$' 2>/dev/null |
      head -n 1)
    if [ -n "$id" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ]; then
      echo "$id"
      return 0
    fi
    kill -0 "$source_pid" 2>/dev/null || fail "the drag source ended: $(cat "$WORK/source.log")"
    sleep 0.1
  done
  fail "the drag source did not show with the keyboard within ${WAIT}s"
}

# Presses the left button over the middle of window $1, moves the pointer in
# steps to the screen point $2,$3 and lets go there.
drag_and_drop() {
  local from=$1 to_x=$2 to_y=$3 X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$from" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  local from_x=$((X + WIDTH / 2)) from_y=$((Y + HEIGHT / 2)) step
  xdotool mousemove "$from_x" "$from_y" && sleep 0.1
  xdotool mousedown 1 && sleep 0.1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((from_x + (to_x - from_x) * step / 10)) \
      $((from_y + (to_y - from_y) * step / 10))
    sleep 0.03
  done
  sleep 0.2
  xdotool mouseup 1 || fail "cannot let go of the mouse button"
}

# The name of the window that has the keyboard.
active_window_name() {
  xdotool getactivewindow getwindowname 2>/dev/null || echo "(none)"
}

scenario() {
  start_window_manager || fail "no window manager"
  local dropped="$WORK/$DROPPED_DIR/CIS.txt" main source X Y WIDTH HEIGHT
  start_program
  main=$(await_window '^Pharvela - Corvanel') || exit 1
  source=$(start_drag_source "$dropped") || exit 1

  # The result list lies across the window, below the search field's group
  # (about 90 pixels down the inside) and above the product's fields.
  eval "$(xdotool getwindowgeometry --shell "$main" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  drag_and_drop "$source" $((X + WIDTH / 2)) $((Y + 150))

  await_window '^Confirmer$' >/dev/null || exit 1
  xdotool key Return || fail "cannot press Enter"
  await_window '^Informations$' >/dev/null || exit 1
  xdotool key Return || fail "cannot press Enter"

  # At once, with no click: the keyboard is the main window's again.
  xdotool type --delay 40 doli || fail "cannot type"
  xdotool key Return || fail "cannot press Enter"
  local deadline=$((SECONDS + 5)) caption=""
  while [ "$SECONDS" -lt "$deadline" ]; do
    caption=$(xdotool getwindowname "$main" 2>/dev/null)
    [[ $caption =~ ^DOLIPRANE\ 500\ mg ]] && break
    sleep 0.1
  done
  [[ $caption =~ ^DOLIPRANE\ 500\ mg ]] ||
    fail "the search typed after the drop did not run: the caption is '$caption'," \
      "the keyboard is with '$(active_window_name)'; the drag source got:" \
      "$(grep '^key:' "$WORK/source.log" | tr '\n' ' ')"
  echo "dropped, confirmed and informed with Enter; typed at once, the search ran: '$caption'"

  escape_twice_and_await_end
  check_settings "$dropped" >/dev/null || exit 1
  echo "ended with 0; CIS.TXT is the dropped file"
}

e2e_main "$@"
