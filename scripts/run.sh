#!/usr/bin/env bash
# Builds cisbrowser (Release) and starts it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/deps.sh"
cis_install_deps
cis_configure_and_build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "cisbrowser: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot be shown; it is built at build/cisbrowser."
  exit 1
fi
echo "== starting build/cisbrowser"
exec "$here/../build/cisbrowser"
