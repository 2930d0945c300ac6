# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian changelog from NEWS.md: each `## VERSION (YYYY-MM-DD)` heading an entry
# signed by the maintainer on that day, each `- ` item a `  * ` one, its continued lines kept
# under it. The text before the first heading is for people reading NEWS.md and stays out.
#   awk -v package=chipflash -v maintainer='NAME <ADDRESS>' -f changelog.awk NEWS.md
function weekday(y, m, d,    t) {  # Sakamoto's: 0 is Sunday
  split("0 3 2 5 0 3 5 1 4 6 2 4", t, " ")
  if (m < 3) y--
  return (y + int(y / 4) - int(y / 100) + int(y / 400) + t[m] + d) % 7
}
function close_entry() {
  if (date != "") printf "\n -- %s  %s\n", maintainer, date
}
/^## / {
  if (!match($0, /^## [0-9][0-9.]* \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\)$/)) {
    print "NEWS.md:" NR ": not a heading of the form ## VERSION (YYYY-MM-DD): " $0 > "/dev/stderr"
    failed = 1
    exit 1
  }
  close_entry()
  if (date != "") print ""
  version = $2
  split(substr($3, 2, 10), ymd, "-")
  date = sprintf("%s, %02d %s %04d 00:00:00 +0000",
                 substr("SunMonTueWedThuFriSat", weekday(ymd[1] + 0, ymd[2] + 0, ymd[3] + 0) * 3 + 1, 3),
                 ymd[3], substr("JanFebMarAprMayJunJulAugSepOctNovDec", (ymd[2] - 1) * 3 + 1, 3), ymd[1])
  printf "%s (%s) unstable; urgency=medium\n\n", package, version
  next
}
date == "" || /^[ \t]*$/ { next }
/^- / { print "  * " substr($0, 3); next }
/^  / { print "    " substr($0, 3); next }
{ print "  " $0 }
END {
  if (failed) exit 1
  if (date == "") { print "NEWS.md: no release heading" > "/dev/stderr"; exit 1 }
  close_entry()
}
