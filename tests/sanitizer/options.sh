# SPDX-License-Identifier: GPL-3.0-or-later
# Sanitizer settings for everything built into build-san/; sourced by scripts/sanitize and
# scripts/fuzz. The build needs them too: test discovery runs the test programs.
san_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Every report fails: the test that hit it, the discovery, the fuzz run.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$san_dir/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
