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
#
# Exit 77 (skipped) when Xvfb, xvfb-run, xauth or xdotool is missing or the
# server cannot start. Every wait is a short poll with a time limit; the
# program and the server are stopped on every way out.
set -uo pipefail

readonly SKIP=77
readonly WAIT=30         # seconds for each awaited event
readonly SCREEN_W=1280 SCREEN_H=1024

# ---------------------------------------------------------------------------
# Inside the virtual server (DISPLAY set by xvfb-run).
# ---------------------------------------------------------------------------
inner() {
  local work=$1
  local prog="$work/prog"
  local exe="$prog/cisbrowser"
  local ini="$prog/cisbrowser.INI"
  # xvfb-run may go on without a server when none could start: ask it.
  if ! xdotool getdisplaygeometry >/dev/null 2>&1; then
    echo "no X server answers on DISPLAY=${DISPLAY:-}" >&2
    exit 1
  fi
  : >"$work/server-started"

  pid=""
  stop_program() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null
      sleep 0.5
      kill -9 "$pid" 2>/dev/null
    fi
  }
  trap stop_program EXIT

  fail() {
    echo "FAIL: $*" >&2
    echo "--- program output" >&2
    cat "$work/program.log" >&2 2>/dev/null
    echo "--- $ini" >&2
    cat "$ini" >&2 2>/dev/null || echo "(none)" >&2
    exit 1
  }

  # The shown window of the running program whose caption matches the
  # pattern (an extended regular expression), awaited; prints its id.
  # Polled: a search may trip over a window that goes meanwhile (the splash
  # window), and each match is checked again by its caption.
  await_window() {
    local pattern=$1 deadline=$((SECONDS + WAIT)) id name
    while [ "$SECONDS" -lt "$deadline" ]; do
      for id in $(xdotool search --all --onlyvisible --pid "$pid" --name "$pattern" 2>/dev/null); do
        name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
        if [[ $name =~ $pattern ]]; then
          echo "$id"
          return 0
        fi
      done
      kill -0 "$pid" 2>/dev/null || fail "the program ended before showing a window captioned /$pattern/"
      sleep 0.1
    done
    fail "no window captioned /$pattern/ within ${WAIT}s"
  }

  start_program() {
    (cd "$work" && exec env QT_QPA_PLATFORM=xcb "$exe" >>"$work/program.log" 2>&1) &
    pid=$!
  }

  # Gives the window the keyboard focus: no window manager runs here.
  focus() {
    timeout "$WAIT" xdotool windowfocus --sync "$1" || fail "cannot focus window $1"
  }

  # Types the text into the focused search field, presses Enter and waits
  # for the first product's name in the caption.
  search() {
    local text=$1 caption=$2
    xdotool type --delay 40 "$text" || fail "cannot type"
    xdotool key Return || fail "cannot press Enter"
    await_window "$caption" >/dev/null
  }

  # Esc twice; the program must then end by itself, with exit code 0.
  escape_twice_and_await_end() {
    xdotool key Escape Escape || fail "cannot press Esc"
    local waited=0
    while kill -0 "$pid" 2>/dev/null; do
      [ "$waited" -lt $((WAIT * 10)) ] || fail "the program did not end within ${WAIT}s of Esc, Esc"
      sleep 0.1
      waited=$((waited + 1))
    done
    local code=0
    wait "$pid" || code=$?
    pid=""
    [ "$code" -eq 0 ] || fail "the program ended with exit code $code"
  }

  # The value of KEY in [SECTION] of the settings file ("" when absent).
  ini_value() {
    awk -v section="[$1]" -v key="$2" '
      { sub(/\r$/, "") }
      /^\[/ { current = $0; next }
      current == section && index($0, key "=") == 1 {
        print substr($0, length(key) + 2); exit
      }' "$ini"
  }

  # Checks the settings file after a close: the base path and four integers
  # for the geometry; prints the geometry.
  check_settings() {
    local path=$1 geometry
    [ -f "$ini" ] || fail "no settings file beside the program"
    grep -q '^\[ANSM\]' "$ini" || fail "no [ANSM] section"
    grep -q '^CIS\.TXT=' "$ini" || fail "no CIS.TXT entry"
    [ "$(ini_value ANSM CIS.TXT)" = "$path" ] ||
      fail "CIS.TXT is '$(ini_value ANSM CIS.TXT)', expected '$path'"
    grep -q '^\[cisbrowser\]' "$ini" || fail "no [cisbrowser] section"
    geometry=$(ini_value cisbrowser Form_CIS)
    [[ $geometry =~ ^-?[0-9]+:-?[0-9]+:-?[0-9]+:-?[0-9]+$ ]] ||
      fail "Form_CIS is '$geometry', not four integers"
    echo "$geometry"
  }

  # ---- first run: no settings file ----
  local window geometry
  start_program
  window=$(await_window '^Pharvela - Corvanel') || exit 1
  focus "$window"
  search doli '^DOLIPRANE 500 mg'
  escape_twice_and_await_end
  geometry=$(check_settings "$prog/cis.txt") || exit 1
  echo "first run: ended with 0; CIS.TXT=$prog/cis.txt, Form_CIS=$geometry"

  # ---- second run: from the settings file, changed ----
  # Another base, outside the program folder, and another size; the stored
  # left and top give way to centring at the first showing.
  local other="$work/autre dossier/base CIS.txt"
  sed -i -e "s|^CIS\.TXT=.*|CIS.TXT=$other|" -e 's|^Form_CIS=.*|Form_CIS=10:20:700:480|' "$ini"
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
  if ! command -v openbox >/dev/null 2>&1; then
    echo "third run: left out, no window manager (openbox) installed"
    return 0
  fi
  openbox >"$work/wm.log" 2>&1 &
  wm=$!
  trap 'stop_program; kill "$wm" 2>/dev/null' EXIT
  local deadline=$((SECONDS + WAIT))
  until xdotool get_num_desktops >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the window manager did not start within ${WAIT}s"
    sleep 0.1
  done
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

# ---------------------------------------------------------------------------
# Outside: the tools, the folders, the server.
# ---------------------------------------------------------------------------
if [ "${1:-}" = "--inner" ]; then
  inner "$2"
  exit $?
fi

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: run_e2e.sh PATH/TO/cisbrowser" >&2
  exit 2
fi
exe=$1

for tool in Xvfb xvfb-run xauth xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
    exit $SKIP
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/cis_e2e.XXXXXX") || exit 1
work=$(cd "$work" && pwd -P)
trap 'rm -rf "$work"' EXIT

# The program folder: the program and a small CIS file, in Windows-1252 with
# CRLF as the agency serves it; no settings file.
mkdir -p "$work/prog" "$work/autre dossier"
cp "$exe" "$work/prog/cisbrowser"
line() { # fields, joined by tabs and ended by CRLF, written in Windows-1252
  local IFS=$'\t'
  printf '%s\r\n' "$*" | iconv -f UTF-8 -t WINDOWS-1252
}
{
  line 60234100 "DOLIPRANE 500 mg, comprimé" comprimé orale "Autorisation active" \
    "Procédure nationale" Commercialisée 12/03/2001 "" "" " SANOFI AVENTIS FRANCE" Non
  line 60009573 "EFFERALGAN 1 g, comprimé effervescent" "comprimé effervescent" orale \
    "Autorisation active" "Procédure nationale" "Non commercialisée" 01/02/1999 "" "" " UPSA" Non
  line 64793681 "DAFALGAN 500 mg, gélule" gélule orale "Autorisation active" \
    "Procédure nationale" Commercialisée 05/06/2002 "" "" " UPSA" Non
} >"$work/prog/cis.txt" || exit 1
{
  line 61234567 "ZOLPIDEM ALTERIS 10 mg, comprimé pelliculé sécable" \
    "comprimé pelliculé sécable" orale "Autorisation active" "Procédure nationale" \
    Commercialisée 20/10/2010 "" "" " ALTERIS" Non
} >"$work/autre dossier/base CIS.txt" || exit 1

# The whole scenario within a time limit; timeout stops the server, the
# program and the scenario together.
timeout -k 5 $((WAIT * 8)) xvfb-run -a -s "-screen 0 ${SCREEN_W}x${SCREEN_H}x24 -nolisten tcp" \
  env LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC bash "$0" --inner "$work"
code=$?
if [ ! -e "$work/server-started" ]; then
  echo "SKIP: the virtual X server (Xvfb through xvfb-run) could not start (exit code $code)"
  exit $SKIP
fi
if [ "$code" -eq 124 ]; then
  echo "FAIL: the scenario took longer than $((WAIT * 8))s" >&2
fi
[ "$code" -eq 0 ] && echo "PASS: the real program under Xvfb"
exit $code
