#!/usr/bin/env bash
# Builds cisbrowser and runs every test.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/deps.sh"
cis_install_deps
cis_configure_and_build
echo "== running the tests"
cd "$here/../build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
