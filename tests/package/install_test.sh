#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user gets it: the one build_package.sh made from this build tree,
# unpacked into a scratch root, its programs run from there; its desktop entry, AppStream data
# and man pages checked with the tools the desktop and Debian use.
#   install_test.sh PACKAGE_DIR VERSION WITH_CLI(0|1)
set -uo pipefail
packages=$1 version=$2 with_cli=${3:-0}

for tool in dpkg-deb dpkg-parsechangelog desktop-file-validate appstreamcli man gzip; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup installs it)"; exit 77; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/chipflash-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

debs=("$packages"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "SKIP: no package in $packages (the package_build test makes it)"; exit 77; }
deb=${debs[0]}
root=$scratch/root
dpkg -x "$deb" "$root"

# --- the control fields
[ "$(dpkg-deb -f "$deb" Package)" = chipflash ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version: $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/([^)]*)//; s/ //g')
for p in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 qt6-qpa-plugins; do
  grep -Fxq "$p" <<<"$names" || fail "Depends lacks $p: $depends"
done

# --- the version: one, in the control fields, the changelog's newest entry and the programs
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$(sed -n 's/^Upstream-Contact: //p' "$root/usr/share/doc/chipflash/copyright")" ] ||
  fail "Maintainer $(dpkg-deb -f "$deb" Maintainer) is not the copyright file's Upstream-Contact"
if gzip -dc "$root/usr/share/doc/chipflash/changelog.gz" >"$scratch/changelog" 2>/dev/null; then
  newest=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version 2>&1)
  [ "$newest" = "$version" ] || fail "the changelog's newest entry is $newest, not $version (NEWS.md)"
else
  fail "no usr/share/doc/chipflash/changelog.gz"
fi

# --- the files, and nothing in bin/ beyond the programs (no tests, no benchmarks)
programs="chipflash chipsim"
[ "$with_cli" = 1 ] && programs="$programs chipflash-cli"
[ "$(ls "$root/usr/bin" | sort | xargs)" = "$(echo $programs | xargs -n1 | sort | xargs)" ] ||
  fail "usr/bin holds: $(ls "$root/usr/bin" | xargs); expected: $programs"
for f in usr/share/applications/chipflash.desktop \
         usr/share/metainfo/io.github.chipflash.chipflash.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/chipflash.svg \
         usr/lib/udev/rules.d/60-chipflash.rules \
         usr/share/doc/chipflash/copyright; do
  [ -s "$root/$f" ] || fail "missing $f"
done
for size in 16 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/chipflash.png
  # The PNG header: signature, IHDR length and type, then width and height as 32-bit big-endian.
  got=$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$got" = "${size}x${size}" ] || fail "${size}x${size} icon is ${got:-missing}"
done

# --- the programs, with no environment at all: no display, no build tree
out=$(env -i "$root/usr/bin/chipflash" --version 2>&1)
[ "$out" = "chipflash $version" ] || fail "chipflash --version said: $out"
if [ "$with_cli" = 1 ]; then
  out=$(env -i "$root/usr/bin/chipflash-cli" --version 2>&1)
  [ "$out" = "chipflash-cli $version" ] || fail "chipflash-cli --version said: $out"
fi
for p in $programs; do
  env -i "$root/usr/bin/$p" --help >"$scratch/$p.help" 2>&1 || fail "$p --help: status $?: $(cat "$scratch/$p.help")"
done

# --- the translations, installed where the programs find them
[ -s "$root/usr/share/chipflash/translations/chipflash_en.qm" ] || fail "missing usr/share/chipflash/translations/chipflash_en.qm"
# (--lang names only a language there is a translation for: the window then finds no display,
# the command line no command.)
out=$(env -i "$root/usr/bin/chipflash" --lang en 2>&1)
[ $? -eq 1 ] && grep -q "no display" <<<"$out" || fail "chipflash --lang en: $out"
if [ "$with_cli" = 1 ]; then
  out=$(env -i "$root/usr/bin/chipflash-cli" --lang en 2>&1)
  grep -q "no command given" <<<"$out" || fail "chipflash-cli --lang en: $out"
fi

# --- desktop entry and AppStream data, alone and as one installed tree
desktop-file-validate "$root/usr/share/applications/chipflash.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/io.github.chipflash.chipflash.metainfo.xml" \
  || fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

# --- man pages: each program's, free of formatter warnings, naming every option its --help names
for p in $programs; do
  page=$root/usr/share/man/man1/$p.1.gz
  [ -s "$page" ] || { fail "no man page for $p"; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$p.1: $warnings"
  text=$(gzip -dc "$page" | sed 's/\\-/-/g')
  for opt in $(grep -o -- '--[a-z][a-z-]*' "$scratch/$p.help" | sort -u); do
    grep -q -- "$opt\b" <<<"$text" || fail "$p.1 does not describe $opt"
  done
done

[ $failures -eq 0 ] || exit 1
echo "package $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB): installs, runs and validates"
