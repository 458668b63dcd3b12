#!/usr/bin/env bash
# Names pasted into the search field with their line end, as a person
# copies them from a spreadsheet's cell or a line of a text file, under a
# window manager (openbox):
#
#   tests/e2e/run_e2e_paste.sh PATH/TO/cisbrowser
#
# The program starts from a folder of its own with a small CIS file. Each
# text is put on the X clipboard or in the X primary selection by xclip (the
# other program that owns it), then pasted into the search field, and Enter
# pressed; the caption must become the first product found for the text's
# first line:
# - "doliprane" LF by Ctrl+V, over the whole field (a click, Ctrl+A);
# - "gélule" CR LF by Shift+Insert;
# - "aspirine" LF by the field's own menu (a right click, then P);
# - "DOLIPRANE" LF "CODOLIPRANE" by a middle click into the emptied field.
# Esc twice then ends the program.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# shellcheck disable=SC2034  # read by e2e_main
E2E_TOOLS=(openbox xclip)

# The search field, from the window's own top left corner at the defined
# size (the menu bar at its top).
readonly FIELD_X=332 FIELD_Y=65

prepare() {
  {
    cis_line 60000001 "CODOLIPRANE 500 mg/30 mg, comprimé" comprimé orale \
      "Autorisation active" "Procédure nationale" Commercialisée 01/01/2001 "" "" " SANOFI" Non
    cis_line 60000002 "DAFALGAN 500 mg, gélule" gélule orale \
      "Autorisation active" "Procédure nationale" Commercialisée 01/01/2001 "" "" " UPSA" Non
    cis_line 60000003 "DOLIPRANE 500 mg, comprimé" comprimé orale \
      "Autorisation active" "Procédure nationale" Commercialisée 01/01/2001 "" "" " SANOFI" Non
    cis_line 60000004 "ASPIRINE UPSA 500 mg, comprimé" comprimé orale \
      "Autorisation active" "Procédure nationale" Commercialisée 01/01/2001 "" "" " UPSA" Non
  } >"$PROG/cis.txt"
}

main=""
owner=""  # the xclip that owns the clipboard or the selection

extra_cleanup+=("stop_process owner")

# Puts the text (printf's format) on the X selection $1 (clipboard or
# primary), owned by xclip until the next text.
copy_to() {
  local selection=$1 text=$2 deadline
  stop_process owner
  # shellcheck disable=SC2059  # the text is a format: \r and \n
  printf "$text" | xclip -quiet -selection "$selection" >/dev/null 2>&1 &
  owner=$!
  deadline=$((SECONDS + 5))
  until xclip -o -selection "$selection" 2>/dev/null | cmp -s - <(printf "$text"); do
    [ "$SECONDS" -lt "$deadline" ] || fail "xclip did not take the $selection selection"
    sleep 0.1
  done
}

# A click of button $1 into the search field.
click_field() {
  xdotool mousemove --window "$main" "$FIELD_X" "$FIELD_Y" click "$1" ||
    fail "cannot click into the search field"
  sleep 0.3
}

scenario() {
  start_window_manager || fail "no window manager"
  start_program
  main=$(await_window '^Pharvela - Corvanel') || exit 1
  focus "$main"

  copy_to clipboard 'doliprane\n'
  click_field 1
  keys ctrl+a ctrl+v Return
  await_caption '^CODOLIPRANE 500 mg' '"doliprane" LF pasted with Ctrl+V'

  copy_to clipboard 'g\xc3\xa9lule\r\n'
  click_field 1
  keys ctrl+a shift+Insert Return
  await_caption '^DAFALGAN 500 mg' '"gélule" CR LF pasted with Shift+Insert'

  copy_to clipboard 'aspirine\n'
  click_field 1
  keys ctrl+a
  click_field 3
  keys p Return
  await_caption '^ASPIRINE UPSA' '"aspirine" LF pasted from the field'"'"'s menu'

  # Emptied first: selecting the field's text would make it the selection.
  click_field 1
  keys ctrl+a BackSpace
  copy_to primary 'DOLIPRANE\nCODOLIPRANE'
  click_field 2
  keys Return
  await_caption '^CODOLIPRANE 500 mg' '"DOLIPRANE" LF "CODOLIPRANE" pasted with a middle click'
  echo "pasted by Ctrl+V, Shift+Insert, the field's menu and a middle click: each searched" \
    "for its first line"

  stop_process owner
  escape_twice_and_await_end
  check_settings "$PROG/cis.txt" >/dev/null || exit 1
  echo "ended with 0"
}

e2e_main "$@"
