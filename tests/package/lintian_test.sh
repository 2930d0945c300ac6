#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's package checker on the package this build tree makes: no error and no warning.
# Its informational, pedantic and experimental notes are shown, and pass.
#   lintian_test.sh BUILD_DIR
set -uo pipefail
build=$1

for tool in cpack lintian; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup installs it)"; exit 77; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/chipflash-lintian.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { ls -R "$scratch/out"; echo "FAIL: not one .deb"; exit 1; }

# (As root, lintian says it would rather not be; CI runs as root, and the package is only read.)
lintian --display-info --pedantic --display-experimental --tag-display-limit 0 --fail-on error,warning \
  "${debs[0]}" 2> >(grep -v 'running with root privileges' >&2)
rc=$?
[ $rc -eq 0 ] || { echo "FAIL: lintian found errors or warnings (status $rc)"; exit 1; }
echo "lintian $(lintian --version | sed 's/^Lintian v//'): $(basename "${debs[0]}") has no error and no warning"
