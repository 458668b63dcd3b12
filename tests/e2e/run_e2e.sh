#!/usr/bin/env bash
# The real program driven as a person would, under a virtual X server:
#
#   tests/e2e/run_e2e.sh PATH/TO/cisbrowser
#
# First run: a program folder of its own holding a copy of the program, a
# small CIS file "cis.txt" and no settings file. A name is typed into the
# search field, Enter pressed, the first product's name awaited in the
# window's caption, then Esc pressed twice (the first clears the search, the
# second closes the window). The program must end by itself with exit code 0
# and leave its settings file beside it: "[ANSM]" with "CIS.TXT=" and the
# path of the folder's cis.txt, and "[cisbrowser]" with "Form_CIS=" and four
# integers.
#
# Second run: the settings file is changed to name another CIS file, outside
# the program folder, and another window size. The window must open at that
# size, centred on the screen; a search must find a product that only the
# other file holds; after Esc twice the program ends with code 0 and the
# settings file holds the other file's path and the new size.
#
# Third and fourth runs, when openbox is installed: the same program folder
# under a window manager; each closes at once (Esc in the empty search field)
# and must store the size it was started with.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

OTHER_DIR="autre dossier"
OTHER_NAME="base CIS.txt"

# The program folder's small CIS file, and another base outside the folder.
prepare() {
  mkdir -p "$WORK/$OTHER_DIR"
  {
    cis_line 60234100 "DOLIPRANE 500 mg, comprimé" comprimé orale "Autorisation active" \
      "Procédure nationale" Commercialisée 12/03/2001 "" "" " SANOFI AVENTIS FRANCE" Non
    cis_line 60009573 "EFFERALGAN 1 g, comprimé effervescent" "comprimé effervescent" orale \
      "Autorisation active" "Procédure nationale" "Non commercialisée" 01/02/1999 "" "" " UPSA" Non
    cis_line 64793681 "DAFALGAN 500 mg, gélule" gélule orale "Autorisation active" \
      "Procédure nationale" Commercialisée 05/06/2002 "" "" " UPSA" Non
  } >"$PROG/cis.txt" || return 1
  cis_line 61234567 "ZOLPIDEM ALTERIS 10 mg, comprimé pelliculé sécable" \
    "comprimé pelliculé sécable" orale "Autorisation active" "Procédure nationale" \
    Commercialisée 20/10/2010 "" "" " ALTERIS" Non >"$WORK/$OTHER_DIR/$OTHER_NAME"
}

scenario() {
  # ---- first run: no settings file ----
  local window geometry
  start_program
  window=$(await_window '^Pharvela - Corvanel') || exit 1
  focus "$window"
  search doli '^DOLIPRANE 500 mg'
  escape_twice_and_await_end
  geometry=$(check_settings "$PROG/cis.txt") || exit 1
  echo "first run: ended with 0; CIS.TXT=$PROG/cis.txt, Form_CIS=$geometry"

  # ---- second run: from the settings file, changed ----
  # Another base, outside the program folder, and another size; the stored
  # left and top give way to centring at the first showing.
  local other="$WORK/$OTHER_DIR/$OTHER_NAME"
  sed -i -e "s|^CIS\.TXT=.*|CIS.TXT=$other|" -e 's|^Form_CIS=.*|Form_CIS=10:20:700:480|' "$INI"
  start_program
  window=$(await_window '^Pharvela - Corvanel') || exit 1
  local shown expected
  shown=$(xdotool getwindowgeometry "$window" | awk '/Position:/ { p = $2 } /Geometry:/ { g = $2 }
    END { print p " " g }')
  expected="$(((SCREEN_W - 700) / 2)),$(((SCREEN_H - 480) / 2)) 700x480"
  [ "$shown" = "$expected" ] ||
    fail "second run: window at '$shown', expected '$expected' (stored size, centred)"
  focus "$window"
  search zolp '^ZOLPIDEM ALTERIS 10 mg'
  escape_twice_and_await_end
  geometry=$(check_settings "$other") || exit 1
  [ "${geometry#*:*:}" = "700:480" ] || fail "second run: stored size '$geometry', expected 700x480"
  echo "second run: opened at $shown from the settings file, found the stored base's product;" \
    "ended with 0; Form_CIS=$geometry"

  # ---- third and fourth runs: under a window manager ----
  # A window manager frames the window only once it is on the screen; the
  # size stored at close must still be the size restored at start, so that
  # the window keeps its size from run to run instead of growing by its frame.
  if ! start_window_manager; then
    echo "third run: left out"
    return 0
  fi
  local run
  for run in third fourth; do
    start_program
    window=$(await_window '^Pharvela - Corvanel') || exit 1
    focus "$window"
    escape_twice_and_await_end
    geometry=$(check_settings "$other") || exit 1
    [ "${geometry#*:*:}" = "700:480" ] ||
      fail "$run run, under a window manager: stored size '$geometry', expected 700x480 kept"
  done
  echo "third and fourth runs, under a window manager: the size stays 700x480"
}

e2e_main "$@"
