#!/usr/bin/env bash
# The stored size on scaled screens:
#
#   E2E_WINDOW_MANAGER=NAME tests/e2e/run_e2e_scaled.sh PATH/TO/cisbrowser
#
# Under Xvfb with the window manager NAME (openbox when unset; icewm), the
# program is started with the scale factors 1, 1.5, 1.75 and 2
# (QT_SCALE_FACTOR) from a few stored sizes (each that fits on the screen at
# that factor), once each: a size stored back exactly is the next start's
# size again. The window manager
# counts its frame in screen pixels, the program its sizes in its own
# (screen pixels divided by the factor). Each time the frame around the
# window must come within one of the program's pixels of the stored size
# times the factor, centred on the screen as near, and after Esc the
# settings file must hold the stored size exactly as it was. Skipped when
# the window manager is not installed.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

readonly MANAGER=${E2E_WINDOW_MANAGER:-openbox}
E2E_TOOLS=(xwininfo xprop awk "$MANAGER")
readonly FACTORS=(1 1.5 1.75 2)
readonly SIZES=(300:201 623:457 686:460 700:480)

# Whether the frame FRAME_W x FRAME_H at FRAME_X,FRAME_Y (screen pixels) is
# the stored SIZE ("W:H") at FACTOR, centred: each within less than one of
# the program's pixels (FACTOR screen pixels).
frame_fits() {
  local factor=$1 size=$2 frame_x=$3 frame_y=$4 frame_w=$5 frame_h=$6
  awk -v f="$factor" -v w="${size%:*}" -v h="${size#*:}" -v x="$frame_x" -v y="$frame_y" \
    -v fw="$frame_w" -v fh="$frame_h" -v sw="$SCREEN_W" -v sh="$SCREEN_H" '
    function off(a, b) { return a > b ? a - b : b - a }
    BEGIN {
      exit !(off(fw, w * f) < f && off(fh, h * f) < f &&
             off(x, (sw - fw) / 2) <= f && off(y, (sh - fh) / 2) <= f)
    }'
}

# Whether the size SIZE ("W:H") fits on the screen at FACTOR.
fits_on_screen() {
  awk -v f="$1" -v w="${2%:*}" -v h="${2#*:}" -v sw="$SCREEN_W" -v sh="$SCREEN_H" \
    'BEGIN { exit !(w * f <= sw && h * f <= sh) }'
}

# One start at FACTOR from the stored size SIZE, and its close.
start_and_close() {
  local factor=$1 size=$2 window shown="" deadline fits=0
  local x y w h left right top bottom frame_x frame_y frame_w frame_h
  printf '[cisbrowser]\r\nForm_CIS=100:50:%s\r\n' "$size" >"$INI"
  QT_SCALE_FACTOR=$factor start_program
  window=$(await_window '^Pharvela - Corvanel') || exit 1
  # The window may be placed again once its frame is known.
  deadline=$((SECONDS + 5))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if shown=$(shown_geometry "$window"); then
      read -r x y w h left right top bottom <<<"$shown"
      if [ "$left" != - ]; then
        frame_x=$((x - left)) frame_y=$((y - top))
        frame_w=$((w + left + right)) frame_h=$((h + top + bottom))
        if frame_fits "$factor" "$size" "$frame_x" "$frame_y" "$frame_w" "$frame_h"; then
          fits=1
          break
        fi
      fi
    fi
    sleep 0.1
  done
  local label="factor $factor, Form_CIS=100:50:$size"
  [ "$fits" -eq 1 ] ||
    fail "$label: the frame is ${frame_w:-?}x${frame_h:-?} at ${frame_x:-?},${frame_y:-?}" \
      "screen pixels ($shown), expected about $size times $factor, centred"
  focus "$window"
  xdotool key Escape || fail "cannot press Esc"
  await_end
  local geometry
  geometry=$(check_settings "$PROG/cis.txt") || exit 1
  echo "$label: frame ${frame_w}x$frame_h at $frame_x,$frame_y screen pixels" \
    "(client ${w}x$h, extents $left/$right/$top/$bottom); stored $geometry"
  [ "${geometry#*:*:}" = "$size" ] || fail "$label: stored '$geometry', not the size $size"
}

scenario() {
  start_window_manager "$MANAGER" || exit $SKIP
  local factor size
  for factor in "${FACTORS[@]}"; do
    for size in "${SIZES[@]}"; do
      fits_on_screen "$factor" "$size" && start_and_close "$factor" "$size"
    done
  done
  echo "$MANAGER, factors ${FACTORS[*]}: every stored size shown at its size and stored back" \
    "exactly"
}

e2e_main "$@"
