#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package this build tree makes, built once into OUT_DIR for the tests that examine
# it (CTest runs this first, as the fixture they require, and package_clean after them).
#   build_package.sh BUILD_DIR OUT_DIR
set -uo pipefail
build=$1 out=$2

# A package from an earlier run must not stand in for this one.
rm -rf "$out"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup installs it)"; exit 77; }
done

mkdir -p "$out"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out/cpack" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
debs=("$out"/cpack/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { ls -R "$out/cpack"; echo "FAIL: not one .deb"; exit 1; }
mv "${debs[0]}" "$out/"
rm -rf "$out/cpack"
echo "built $(basename "${debs[0]}")"
