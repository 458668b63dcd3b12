#!/usr/bin/env bash
# A CIS file dragged from another program onto the main window, as a person
# does it, under each window manager in turn (no manager, openbox, icewm,
# fluxbox, metacity; E2E_WINDOW_MANAGERS chooses among them):
#
#   CIS_DRAG_SOURCE=PATH/TO/cis_drag_source tests/e2e/run_e2e_drop.sh PATH/TO/cisbrowser
#
# Each run starts the program from a folder of its own without a CIS file.
# Another program's window (cis_drag_source, a small window of the tests'
# own that drags a file as a file manager does) opens beside it and takes
# the keyboard. The pointer presses on it, moves in steps onto the main
# window's result list and lets go. The confirmation "Confirmer" and then
# the information "Informations" must come up, each with its frame (as the
# window manager publishes it) in the middle of the screen; each is answered
# with Enter, pressed to whichever window has the keyboard. Then, at once
# and without a click, a name is typed and Enter pressed: the keyboard must
# be back in the main window's search field, so the search runs and the
# window's caption becomes the dropped file's product. Both boxes must
# belong to the main window. Esc twice then ends the program, which stores
# the dropped file's path.
#
# With E2E_HOLD_MANAGER=1 the window manager is held still (stopped) from
# just before "Informations" is answered until the search has run, as a
# manager too busy to act for a moment: the keys typed meanwhile must reach
# the main window all the same.
#
# A manager that is not installed is left out, with a line saying so; the
# scenario is skipped only when no run could be made.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

E2E_TOOLS=(xwininfo xprop)
readonly MANAGERS=${E2E_WINDOW_MANAGERS:-none openbox icewm fluxbox metacity}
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

source_pid=""  # the drag source
extra_cleanup+=("stop_process source_pid")

# Notes each window that the window manager makes active, in turn, in
# active.log: with a failure, it tells where the keyboard went.
active_watch=""
watch_active_window() {
  xprop -root -spy _NET_ACTIVE_WINDOW >"$WORK/active.log" 2>&1 &
  active_watch=$!
}
extra_cleanup+=("stop_process active_watch")

# With E2E_HOLD_MANAGER set, stops the running window manager (none: nothing
# to hold) until release_manager; a held manager is set going again on every
# way out.
held=""
hold_manager() {
  if [ -n "${E2E_HOLD_MANAGER:-}" ] && [ -n "$wm" ]; then
    kill -STOP "$wm" && held=$wm
  fi
  return 0
}
release_manager() {
  [ -n "$held" ] && kill -CONT "$held" 2>/dev/null
  held=""
  return 0
}
extra_cleanup+=("release_manager")

# The window that has the keyboard: the active window under a window
# manager, the X input focus without one.
keyboard_window() {
  if [ -n "$wm" ]; then
    xdotool getactivewindow 2>/dev/null
  else
    xdotool getwindowfocus 2>/dev/null
  fi
}

# Opens the drag source at the screen's top left corner, away from the
# centred main window, gives it the keyboard and waits until it has it
# (through the window manager, as a click in a task bar does; without one,
# as a program takes it); sets source_window to its window id.
source_window=""
start_drag_source() {
  QT_QPA_PLATFORM=xcb "$CIS_DRAG_SOURCE" "$1" 20 20 >"$WORK/source.log" 2>&1 &
  source_pid=$!
  local deadline=$((SECONDS + WAIT)) id
  while [ "$SECONDS" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --pid "$source_pid" --name '^Source du glisser$' 2>/dev/null |
      head -n 1)
    # A manager may leave the keyboard where it was when a new window
    # comes (metacity, on a busy machine).
    if [ -n "$id" ] && [ -z "$wm" ]; then
      xdotool windowfocus --sync "$id" 2>/dev/null
    elif [ -n "$id" ]; then
      xdotool windowactivate "$id" 2>/dev/null
    fi
    if [ -n "$id" ] && [ "$(keyboard_window)" = "$id" ]; then
      source_window=$id
      return 0
    fi
    kill -0 "$source_pid" 2>/dev/null || fail "the drag source ended: $(cat "$WORK/source.log")"
    sleep 0.1
  done
  fail "$manager: the drag source did not show with the keyboard within ${WAIT}s" \
    "(it is with '$(keyboard_window_name)')"
}

# Sets X, Y, WIDTH and HEIGHT to the inside of window $1 on the screen.
# (xdotool's own figures count a window manager's frame offset twice under
# some managers: metacity.)
inside_of() {
  eval "$(xwininfo -id "$1" | awk -F: '
    /Absolute upper-left X/ { print "X=" $2 + 0 }
    /Absolute upper-left Y/ { print "Y=" $2 + 0 }
    /Width/ { print "WIDTH=" $2 + 0 }
    /Height/ { print "HEIGHT=" $2 + 0 }')"
}

# Presses the left button over the middle of window $1, moves the pointer in
# steps to the screen point $2,$3 and lets go there.
drag_and_drop() {
  local from=$1 to_x=$2 to_y=$3 X Y WIDTH HEIGHT
  inside_of "$from"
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

# The window that window $1 belongs to (its WM_TRANSIENT_FOR), in hex.
owner_of() {
  xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | grep -oE '0x[0-9a-f]+$'
}

# Waits until window $1 has the keyboard; fails with $2 and where the
# keyboard is otherwise.
await_keyboard() {
  local deadline=$((SECONDS + WAIT))
  until [ "$(keyboard_window)" = "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] ||
      fail "$2: the keyboard is with '$(keyboard_window_name)', not the main window"
    sleep 0.1
  done
}

# The name of the window that has the keyboard.
keyboard_window_name() {
  local id
  id=$(keyboard_window) && xdotool getwindowname "$id" 2>/dev/null || echo "(none)"
}

# One drop under the window manager $1, from a program folder without a CIS
# file or settings. Returns 1 when that manager is not installed.
drop_under() {
  local manager=$1 dropped="$WORK/$DROPPED_DIR/CIS.txt" main X Y WIDTH HEIGHT
  rm -f "$INI" "$PROG/CIS.txt" "$WORK/active.log"
  : >"$WORK/program.log"
  start_window_manager "$manager" || return 1
  [ -n "$wm" ] && watch_active_window
  start_program
  main=$(await_window '^Pharvela - Corvanel') || exit 1
  start_drag_source "$dropped"

  # The result list lies across the window, below the search field's group
  # (about 90 pixels down the inside) and above the product's fields.
  inside_of "$main"
  drag_and_drop "$source_window" $((X + WIDTH / 2)) $((Y + 150))

  local caption box
  for caption in Confirmer Informations; do
    box=$(await_window "^$caption\$") || exit 1
    [ "$(owner_of "$box")" = "$(printf '0x%x' "$main")" ] ||
      fail "$manager: the box '$caption' does not belong to the main window"
    await_centred "$manager: the box '$caption'" "$box" >/dev/null
    [ "$caption" = Informations ] && hold_manager
    xdotool key Return || fail "cannot press Enter"
  done

  # At once, with no click: the keyboard is the main window's again.
  xdotool type --delay 40 doli || fail "cannot type"
  xdotool key Return || fail "cannot press Enter"
  local deadline=$((SECONDS + 5))
  caption=""
  while [ "$SECONDS" -lt "$deadline" ]; do
    caption=$(xdotool getwindowname "$main" 2>/dev/null)
    [[ $caption =~ ^DOLIPRANE\ 500\ mg ]] && break
    sleep 0.1
  done
  [[ $caption =~ ^DOLIPRANE\ 500\ mg ]] ||
    fail "$manager: the search typed after the drop did not run: the caption is '$caption'," \
      "the keyboard is with '$(keyboard_window_name)'; the drag source got:" \
      "$(grep '^key:' "$WORK/source.log" | tr '\n' ' ')"$'\n'"the main window is" \
      "$(printf '0x%x' "$main"); the windows the window manager made active, in turn:" \
      $'\n'"$(cat "$WORK/active.log" 2>/dev/null)"
  local still=""
  if [ -n "$held" ]; then
    still="; the window manager held still meanwhile"
    release_manager
    # The manager now does what it held back (icewm: the keyboard to the
    # drag source, then to the main window at the program's request).
    await_keyboard "$main" "$manager, once it went on"
  fi

  escape_twice_and_await_end
  check_settings "$dropped" >/dev/null || exit 1
  stop_process source_pid
  stop_process active_watch
  stop_window_manager
  echo "$manager: dropped, confirmed and informed with Enter; typed at once, the search ran" \
    "('$caption')$still; ended with 0, CIS.TXT is the dropped file"
}

scenario() {
  local manager runs=0
  for manager in $MANAGERS; do
    if drop_under "$manager"; then
      runs=$((runs + 1))
    else
      echo "$manager: skipped"
    fi
  done
  [ "$runs" -gt 0 ] || exit $SKIP
}

e2e_main "$@"
