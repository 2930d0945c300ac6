#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's package checker on the package this build tree makes (the one build_package.sh
# made): no error and no warning. Its informational, pedantic and experimental notes are
# shown, and pass.
#   lintian_test.sh PACKAGE_DIR
set -uo pipefail
packages=$1

command -v lintian >/dev/null || { echo "SKIP: lintian is missing (scripts/setup installs it)"; exit 77; }
debs=("$packages"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "SKIP: no package in $packages (the package_build test makes it)"; exit 77; }

# (As root, lintian says it would rather not be; CI runs as root, and the package is only read.)
lintian --display-info --pedantic --display-experimental --tag-display-limit 0 --fail-on error,warning \
  "${debs[0]}" 2> >(grep -v 'running with root privileges' >&2)
rc=$?
[ $rc -eq 0 ] || { echo "FAIL: lintian found errors or warnings (status $rc)"; exit 1; }
echo "lintian $(lintian --version | sed 's/^Lintian v//'): $(basename "${debs[0]}") has no error and no warning"
