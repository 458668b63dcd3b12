#!/usr/bin/env bash
# Shared by the end-to-end scenarios: the real program driven as a person
# would, under a virtual X server, from a program folder of its own.
#
# A scenario script sources this file, defines a function `scenario` (run
# inside the server, with DISPLAY set, in the work folder) and calls
#
#   e2e_main "$@"
#
# which, run as `script.sh PATH/TO/cisbrowser`, checks the tools, makes the
# work folder (WORK) with the program folder (PROG: a copy of the program, no
# settings file), calls the scenario's optional `prepare` function there,
# and runs `scenario` under a virtual X server of its own (Xvfb, on a
# display that the server itself chooses free). Exit 77 (skipped) when Xvfb
# or xdotool is missing or the server cannot start. Every wait is a
# short poll with a time limit; the program and the server are stopped on
# every way out.
set -uo pipefail

readonly SKIP=77
readonly WAIT=${E2E_WAIT:-30}   # seconds for each awaited event
readonly SCREEN_W=1280 SCREEN_H=1024

# ---------------------------------------------------------------------------
# Inside the virtual server.
# ---------------------------------------------------------------------------

pid=""   # the running program
wm=""    # the running window manager
extra_cleanup=()  # commands a scenario adds, run on every way out

stop_program() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null
    sleep 0.5
    kill -9 "$pid" 2>/dev/null
  fi
}

e2e_cleanup() {
  local command
  for command in "${extra_cleanup[@]}"; do
    eval "$command"
  done
  stop_program
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  return 0
}

fail() {
  echo "FAIL: $*" >&2
  echo "--- program output" >&2
  cat "$WORK/program.log" >&2 2>/dev/null
  echo "--- $INI" >&2
  cat "$INI" >&2 2>/dev/null || echo "(none)" >&2
  server_report >&2
  exit 1
}

# The shown window of the running program whose caption matches the pattern
# (an extended regular expression), awaited; prints its id. Polled: a search
# may trip over a window that goes meanwhile (the splash window), and each
# match is checked again by its caption.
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
  (cd "$WORK" && exec env QT_QPA_PLATFORM=xcb "$EXE" >>"$WORK/program.log" 2>&1) &
  pid=$!
}

# Stops the background process whose id is in the variable named $1 (none
# when empty), waits for it and empties the variable.
stop_process() {
  local -n process_id=$1
  if [ -n "$process_id" ]; then
    kill "$process_id" 2>/dev/null
    wait "$process_id" 2>/dev/null
    process_id=""
  fi
  return 0
}

# Gives the window the keyboard focus.
focus() {
  timeout "$WAIT" xdotool windowfocus --sync "$1" || fail "cannot focus window $1"
}

# Types the text into the focused search field, presses Enter and waits for
# the first product's name in the caption.
search() {
  local text=$1 caption=$2
  xdotool type --delay 40 "$text" || fail "cannot type"
  xdotool key Return || fail "cannot press Enter"
  await_window "$caption" >/dev/null
}

# Waits up to 5 seconds for the caption of the main window (its id in the
# scenario's `main`) to match the pattern; fails with what was being done
# otherwise.
await_caption() {
  local pattern=$1 what=$2 deadline=$((SECONDS + 5)) caption=""
  while [ "$SECONDS" -lt "$deadline" ]; do
    caption=$(xdotool getwindowname "$main" 2>/dev/null)
    [[ $caption =~ $pattern ]] && return 0
    kill -0 "$pid" 2>/dev/null || fail "$what: the program ended"
    sleep 0.1
  done
  fail "$what: the caption is '$caption', expected /$pattern/"
}

# Presses each key in turn where the keyboard is, a moment apart.
keys() {
  local key
  for key in "$@"; do
    xdotool key "$key" || fail "cannot press $key"
    sleep 0.3
  done
}

# Waits for the program to end by itself, with exit code 0.
await_end() {
  local waited=0
  while kill -0 "$pid" 2>/dev/null; do
    [ "$waited" -lt $((WAIT * 10)) ] || fail "the program did not end within ${WAIT}s"
    sleep 0.1
    waited=$((waited + 1))
  done
  local code=0
  wait "$pid" || code=$?
  pid=""
  [ "$code" -eq 0 ] || fail "the program ended with exit code $code"
}

# Esc twice; the program must then end by itself, with exit code 0.
escape_twice_and_await_end() {
  xdotool key Escape Escape || fail "cannot press Esc"
  await_end
}

# The value of KEY in [SECTION] of the settings file ("" when absent).
ini_value() {
  awk -v section="[$1]" -v key="$2" '
    { sub(/\r$/, "") }
    /^\[/ { current = $0; next }
    current == section && index($0, key "=") == 1 {
      print substr($0, length(key) + 2); exit
    }' "$INI"
}

# Checks the settings file after a close: the base path and four integers
# for the geometry; prints the geometry.
check_settings() {
  local path=$1 geometry
  [ -f "$INI" ] || fail "no settings file beside the program"
  grep -q '^\[ANSM\]' "$INI" || fail "no [ANSM] section"
  grep -q '^CIS\.TXT=' "$INI" || fail "no CIS.TXT entry"
  [ "$(ini_value ANSM CIS.TXT)" = "$path" ] ||
    fail "CIS.TXT is '$(ini_value ANSM CIS.TXT)', expected '$path'"
  grep -q '^\[cisbrowser\]' "$INI" || fail "no [cisbrowser] section"
  geometry=$(ini_value cisbrowser Form_CIS)
  [[ $geometry =~ ^-?[0-9]+:-?[0-9]+:-?[0-9]+:-?[0-9]+$ ]] ||
    fail "Form_CIS is '$geometry', not four integers"
  echo "$geometry"
}

# Starts the window manager NAME and waits until it manages the screen:
# openbox (the default), icewm, twm, fluxbox or metacity; "none" starts
# nothing and leaves the screen without a manager. The manager runs with a
# home folder of its own in the work folder, so that what it writes there
# (its settings on a first start) stays out of the user's. Returns 1 (with
# a line saying so) when the manager is not installed.
start_window_manager() {
  local name=${1:-openbox} command=() ready=(xdotool get_num_desktops)
  case $name in
    none) return 0 ;;
    openbox | icewm | fluxbox | metacity) command=("$name") ;;
    # twm publishes nothing on the root window; it is ready once it has
    # made its icon manager (not shown).
    twm)
      command=(twm)
      ready=(eval 'xwininfo -root -tree 2>/dev/null | grep -q "\"TWM Icon Manager\""')
      ;;
    *) fail "no such window manager in the tests: '$name'" ;;
  esac
  if ! command -v "${command[0]}" >/dev/null 2>&1; then
    echo "no window manager ($name) installed"
    return 1
  fi
  mkdir -p "$WORK/wm-home"
  HOME=$WORK/wm-home "${command[@]}" >"$WORK/wm.log" 2>&1 &
  wm=$!
  local deadline=$((SECONDS + WAIT))
  until "${ready[@]}" >/dev/null 2>&1; do
    kill -0 "$wm" 2>/dev/null || fail "the window manager ($name) ended: $(cat "$WORK/wm.log")"
    [ "$SECONDS" -lt "$deadline" ] || fail "the window manager ($name) did not start within ${WAIT}s"
    sleep 0.1
  done
}

# Stops the running window manager, if any, and waits until it has gone
# (killed when it has not ended two seconds after it was asked: fluxbox
# sometimes goes on). What it published on the root window goes with it, so
# that the next manager's start is seen by its own publishing and a program
# started without a manager finds none.
stop_window_manager() {
  [ -n "$wm" ] || return 0
  kill "$wm" 2>/dev/null
  local waited=0 property
  while [ "$waited" -lt 20 ] && [ -e "/proc/$wm" ] &&
    [ "$(awk '{ print $3 }' "/proc/$wm/stat" 2>/dev/null)" != Z ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  kill -9 "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
  wm=""
  for property in $(xprop -root 2>/dev/null | grep -oE '^_(NET|WIN)_[A-Z0-9_]+'); do
    xprop -root -remove "$property" 2>/dev/null
  done
}

# The window's own rectangle on the screen and the frame extents that its
# window manager published, as "LEFT TOP WIDTH HEIGHT FRAME_LEFT FRAME_RIGHT
# FRAME_TOP FRAME_BOTTOM" (screen pixels; the extents are "- - - -" while
# none are published). Fails while the window is not on the screen.
shown_geometry() {
  local window=$1 extents="- - - -"
  if [[ $(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null) =~ =\ *([0-9]+),\ *([0-9]+),\ *([0-9]+),\ *([0-9]+) ]]; then
    extents="${BASH_REMATCH[*]:1}"
  fi
  xwininfo -id "$window" 2>/dev/null | awk -v extents="$extents" '
    /Absolute upper-left X:/ { x = $NF }
    /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF }
    /^ *Height:/ { h = $NF }
    /Map State:/ { state = $NF }
    END { if (state == "IsViewable") print x, y, w, h, extents; else exit 1 }'
}

# The outer rectangle of window $1 on the screen as "X Y WIDTH HEIGHT"
# (screen pixels): its own rectangle and the frame extents its window
# manager published; its own rectangle alone while none are published (no
# manager, or one that tells no frame: twm). Fails while it is not shown.
frame_of() {
  local shown x y w h left right top bottom
  shown=$(shown_geometry "$1") || return 1
  read -r x y w h left right top bottom <<<"$shown"
  if [ "$left" = - ]; then
    echo "$x $y $w $h"
  else
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
  fi
}

# An outer rectangle "X Y WIDTH HEIGHT" as "WIDTHxHEIGHT at X,Y".
frame_text() {
  local x y w h
  read -r x y w h <<<"${1:-? ? ? ?}"
  echo "${w}x$h at $x,$y"
}

# The place "X,Y" of an outer rectangle "X Y WIDTH HEIGHT" centred on the
# screen: left = (screen width - width) / 2, top likewise, none below 0.
centred_place() {
  local x y w h
  read -r x y w h <<<"${1:-0 0 0 0}"
  local left=$(((SCREEN_W - w) / 2)) top=$(((SCREEN_H - h) / 2))
  echo "$((left < 0 ? 0 : left)),$((top < 0 ? 0 : top))"
}

# Whether the outer rectangle $1 ("X Y WIDTH HEIGHT") is centred on the
# screen: exactly with no scale factor, within one of the program's pixels
# (FACTOR screen pixels) at the scale factor $2.
frame_centred() {
  local x y w h factor=${2:-1}
  read -r x y w h <<<"$1"
  [ -n "$h" ] || return 1
  awk -v f="$factor" -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v sw="$SCREEN_W" -v sh="$SCREEN_H" '
    function off(a, b) { return a > b ? a - b : b - a }
    function place(screen, size) { p = int((screen - size) / 2); return p < 0 ? 0 : p }
    BEGIN {
      if (f == 1)
        exit !(x == place(sw, w) && y == place(sh, h))
      exit !(off(x, place(sw, w)) <= f && off(y, place(sh, h)) <= f)
    }'
}

# Awaits the outer rectangle of window $2 centred on the screen (it may be
# placed again once its frame is told), then checks that it stays there
# for half a second; at the scale factor $3 (1 when not given) within one
# of the program's pixels. $1 names the window in the messages. Prints
# where the frame was first seen and where it settled.
await_centred() {
  local label=$1 window=$2 factor=${3:-1} frame="" first="" deadline polls
  deadline=$((SECONDS + 5))
  until frame_centred "$frame" "$factor"; do
    [ "$SECONDS" -lt "$deadline" ] ||
      fail "$label: the frame is $(frame_text "$frame") (first seen $(frame_text "$first"))," \
        "not centred at $(centred_place "$frame") (screen pixels; own rectangle and" \
        "extents: $(shown_geometry "$window"))"
    sleep 0.05
    frame=$(frame_of "$window") || frame=""
    [ -n "$first" ] || first=$frame
  done
  for ((polls = 0; polls < 10; polls++)); do
    sleep 0.05
    frame=$(frame_of "$window") || fail "$label: the window went from the screen"
    frame_centred "$frame" "$factor" ||
      fail "$label: once centred, the frame went to $(frame_text "$frame"), not centred at" \
        "$(centred_place "$frame") (screen pixels; own rectangle and extents:" \
        "$(shown_geometry "$window"))"
  done
  echo "$label: frame $(frame_text "$frame") (first seen $(frame_text "$first")), centred" \
    "at $(centred_place "$frame")"
}

# ---------------------------------------------------------------------------
# Fixtures.
# ---------------------------------------------------------------------------

# One CIS line: the fields joined by tabs and ended by CRLF, in Windows-1252
# as the agency serves it.
cis_line() {
  local IFS=$'\t'
  printf '%s\r\n' "$*" | iconv -f UTF-8 -t WINDOWS-1252
}

# ---------------------------------------------------------------------------
# Outside: the tools, the folders, the server.
# ---------------------------------------------------------------------------

# Starts the virtual X server with a screen of SCREEN_W x SCREEN_H, on a
# display it chooses free itself (-displayfd: two scenarios started at once
# never share one), and waits until it takes connections; sets
# server_display (":N"). Fails when the server ends or does not get ready.
# The server lives at most `limit` seconds and a minute, should this script
# be killed before it can stop it.
#
# -noreset: an X server resets whenever its last client leaves, and a client
# that connects while it resets is closed before its connection is set up
# ("could not connect to display"). Without a window manager a scenario has
# such moments, between one program's end and the next program's start
# while its polling clients come and go; a server that never resets keeps
# every connection.
xvfb_pid="" server_display=""
start_server() {
  local limit=$1 number="" waited
  : >"$WORK/display"
  timeout -k 5 $((limit + 60)) \
    Xvfb -displayfd 3 -noreset -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp \
    3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for ((waited = 0; waited < WAIT * 10; waited++)); do
    # The number comes with a line end once the server is ready.
    if read -r number <"$WORK/display" 2>/dev/null && [[ $number =~ ^[0-9]+$ ]]; then
      server_display=:$number
      return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# With a failure: whether the X server is still running and answering, and
# its own log, to tell a server fault from a program fault.
server_report() {
  local state="running" answer="answers"
  [ -n "$xvfb_pid" ] && ! kill -0 "$xvfb_pid" 2>/dev/null && state="ended"
  timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1 || answer="does not answer"
  echo "--- the X server on ${DISPLAY:-?}: $state, $answer; its log:"
  if [ -s "$WORK/xvfb.log" ]; then
    tail -n 40 "$WORK/xvfb.log"
  else
    echo "(empty)"
  fi
}

stop_server() {
  stop_process xvfb_pid
}

e2e_main() {
  if [ "${1:-}" = "--inner" ]; then
    WORK=$2 EXE=$2/prog/cisbrowser PROG=$2/prog INI=$2/prog/cisbrowser.INI
    xvfb_pid=${E2E_SERVER_PID:-}
    if ! xdotool getdisplaygeometry >/dev/null 2>&1; then
      echo "no X server answers on DISPLAY=${DISPLAY:-}" >&2
      exit 1
    fi
    : >"$WORK/server-started"
    trap e2e_cleanup EXIT
    scenario
    exit $?
  fi

  if [ $# -ne 1 ] || [ ! -x "$1" ]; then
    echo "usage: $(basename "$0") PATH/TO/cisbrowser" >&2
    exit 2
  fi
  local tool
  for tool in Xvfb xdotool "${E2E_TOOLS[@]}"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
      exit $SKIP
    fi
  done

  WORK=$(mktemp -d "${TMPDIR:-/tmp}/cis_e2e.XXXXXX") || exit 1
  WORK=$(cd "$WORK" && pwd -P)
  PROG=$WORK/prog EXE=$WORK/prog/cisbrowser INI=$WORK/prog/cisbrowser.INI
  trap 'stop_server; rm -rf "$WORK"' EXIT
  mkdir -p "$PROG"
  cp "$1" "$EXE" || exit 1
  if declare -F prepare >/dev/null; then
    prepare || exit 1
  fi

  # The whole scenario within a time limit; timeout stops the program and
  # the scenario together, and the server goes afterwards.
  local limit=${E2E_LIMIT:-$((WAIT * 8))} code
  if ! start_server "$limit"; then
    echo "SKIP: the virtual X server (Xvfb) could not start: $(cat "$WORK/xvfb.log")"
    exit $SKIP
  fi
  timeout -k 5 "$limit" env DISPLAY="$server_display" LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC \
    E2E_SERVER_PID="$xvfb_pid" bash "$0" --inner "$WORK"
  code=$?
  if [ "$code" -eq 124 ]; then
    echo "FAIL: the scenario took longer than ${limit}s" >&2
    DISPLAY=$server_display server_report >&2
  fi
  stop_server
  if [ ! -e "$WORK/server-started" ]; then
    echo "SKIP: the virtual X server (Xvfb) did not answer on $server_display (exit code $code)"
    exit $SKIP
  fi
  [ "$code" -eq 0 ] && echo "PASS: $(basename "$0" .sh), the real program under Xvfb"
  exit $code
}

E2E_TOOLS=()  # further tools a scenario needs; it is skipped without them
