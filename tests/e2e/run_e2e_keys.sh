#!/usr/bin/env bash
# A person's clicks and keys in the main window, under a window manager
# (openbox):
#
#   tests/e2e/run_e2e_keys.sh PATH/TO/cisbrowser
#
# The program starts from a folder of its own with a small CIS file and no
# settings file, so the window has its defined size; the places clicked are
# taken from the window's own corner (the menu bar at its top).
#
# - Enter searches after "Rechercher" has had the focus: a search typed and
#   entered; a click on "Rechercher", a click into the search field, Ctrl+A,
#   another name typed, Enter: the caption shows the new search's first
#   product. Then Shift+Tab twice onto "Rechercher", Tab twice back into the
#   field, a third name, Enter: the same.
# - A click on a tick box shows that line: a click on the text of the fourth
#   result shows it; a click on the tick box of the second result shows the
#   second one; Down then shows the third.
# - An Esc that leaves the menu is the menu's: with text in the search field,
#   a click on "Fichier", Esc, Esc, Alt alone, Esc: Enter still searches the
#   text. With the field emptied (Esc), the same keys leave the program
#   running, and a name typed at once goes into the search field.
#
# Esc twice then ends the program, which stores its settings.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# shellcheck disable=SC2034  # read by e2e_main
E2E_TOOLS=(openbox)

# Window-relative places, at the defined size: the menu entry "Fichier",
# the search field, "Rechercher" (from the window's right edge, the buttons
# being aligned right), and the result list (the first line's middle; lines
# 13 pixels high; the tick box at the left of a line).
readonly FICHIER_X=30 FICHIER_Y=8
readonly FIELD_X=332 FIELD_Y=65
readonly SEARCH_FROM_RIGHT=161 SEARCH_Y=68
readonly LINE0_Y=112 LINE_HEIGHT=13 TICK_X=8 TEXT_X=300

prepare() {
  {
    cis_line 60000001 "DOLIPRANE 100 mg, suppositoire" suppositoire rectale \
      "Autorisation active" "Procédure nationale" Commercialisée 01/01/2001 "" "" " SANOFI" Non
    cis_line 60000002 "DOLIPRANE 150 mg, suppositoire" suppositoire rectale \
      "Autorisation active" "Procédure nationale" "Non commercialisée" 01/01/2001 "" "" \
      " SANOFI" Non
    cis_line 60000003 "DOLIPRANE 200 mg, suppositoire" suppositoire rectale \
      "Autorisation active" "Procédure nationale" Commercialisée 01/01/2001 "" "" " SANOFI" Non
    cis_line 60000004 "DOLIPRANE 300 mg, suppositoire" suppositoire rectale \
      "Autorisation active" "Procédure nationale" Commercialisée 01/01/2001 "" "" " SANOFI" Non
    cis_line 60000005 "DOLIPRANE 500 mg, comprimé" comprimé orale \
      "Autorisation active" "Procédure nationale" Commercialisée 01/01/2001 "" "" " SANOFI" Non
    cis_line 60000006 "ASPIRINE UPSA 500 mg, comprimé" comprimé orale \
      "Autorisation active" "Procédure nationale" Commercialisée 01/01/2001 "" "" " UPSA" Non
  } >"$PROG/cis.txt"
}

main=""

# A left click at a place of the main window, from its own top left corner.
click_at() {
  xdotool mousemove --window "$main" "$1" "$2" click 1 || fail "cannot click at $1,$2"
  sleep 0.3
}

# Types the text where the keyboard is and presses Enter.
type_and_enter() {
  xdotool type --delay 40 "$1" || fail "cannot type $1"
  xdotool key Return || fail "cannot press Enter"
}

line_y() {
  echo $((LINE0_Y + LINE_HEIGHT * $1))
}

# Out of the menu with Esc: after its drop-down, and after Alt alone. The
# program must still run afterwards.
escape_from_the_menu() {
  local what=$1
  click_at "$FICHIER_X" "$FICHIER_Y"
  keys Escape Escape alt Escape
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "$what: Esc in the menu ended the program"
}

scenario() {
  start_window_manager || fail "no window manager"
  start_program
  main=$(await_window '^Pharvela - Corvanel') || exit 1
  focus "$main"
  local WIDTH
  eval "$(xdotool getwindowgeometry --shell "$main" | grep -E '^WIDTH=')"
  local search_x=$((WIDTH - SEARCH_FROM_RIGHT))

  # ---- Enter after "Rechercher" had the focus ----
  type_and_enter doli
  await_caption '^DOLIPRANE 100 mg' "a first search"
  click_at "$search_x" "$SEARCH_Y"
  click_at "$FIELD_X" "$FIELD_Y"
  keys ctrl+a
  type_and_enter aspi
  await_caption '^ASPIRINE UPSA' "Enter after a click on Rechercher"
  keys shift+Tab shift+Tab Tab Tab
  type_and_enter doli
  await_caption '^DOLIPRANE 100 mg' "Enter after Tab through Rechercher"
  echo "Enter searched after a click on Rechercher and after Tab through it"

  # ---- a click on a tick box ----
  click_at "$TEXT_X" "$(line_y 3)"
  await_caption '^DOLIPRANE 300 mg' "a click on the fourth line's text"
  click_at "$TICK_X" "$(line_y 1)"
  await_caption '^DOLIPRANE 150 mg' "a click on the second line's tick box"
  keys Down
  await_caption '^DOLIPRANE 200 mg' "Down after the tick box"
  echo "a click on a tick box showed its line"

  # ---- Esc in the menu ----
  # The list has the keyboard and the field holds DOLI: Enter searches it
  # again once out of the menu.
  escape_from_the_menu "with a search shown"
  keys Return
  await_caption '^DOLIPRANE 100 mg' "Enter after leaving the menu with Esc (the search kept)"
  keys Escape # clears the search
  escape_from_the_menu "with an empty search field"
  type_and_enter aspi
  await_caption '^ASPIRINE UPSA' "a search typed after leaving the menu with Esc"
  echo "Esc in the menu left the menu only"

  escape_twice_and_await_end
  check_settings "$PROG/cis.txt" >/dev/null || exit 1
  echo "ended with 0"
}

e2e_main "$@"
