# SPDX-License-Identifier: GPL-3.0-or-later
# Builds for finding memory errors and undefined behaviour, and the fuzz targets.
#
#   CHIPFLASH_SANITIZE  every target with AddressSanitizer and UndefinedBehaviorSanitizer;
#                       the first report ends the program, so a finding fails its test.
#   CHIPFLASH_FUZZ      the fuzz/ targets as libFuzzer programs (clang only); without it they
#                       are plain programs that replay their corpora once, as CTest tests.
#   CHIPFLASH_BENCH     the benchmarks (off in sanitizer builds, where their numbers mean nothing).
#
# scripts/sanitize configures, builds and runs all of this with clang into build-san/.
option(CHIPFLASH_SANITIZE "Build with -fsanitize=address,undefined" OFF)
option(CHIPFLASH_FUZZ "Build the fuzz targets with libFuzzer (clang)" OFF)
option(CHIPFLASH_BENCH "Build the benchmarks" ON)

if(CHIPFLASH_SANITIZE)
  set(CHIPFLASH_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${CHIPFLASH_SANITIZE_FLAGS})
  add_link_options(${CHIPFLASH_SANITIZE_FLAGS})

  # This build comes second in every test run. With Qt's and GoogleTest's headers parsed once
  # per target instead of once per file it takes less than half the time. Deferred to the end
  # of the top level, where the targets exist.
  function(chipflash_sanitize_precompile)
    set(core <QCoreApplication> <QDir> <QFile> <QFileInfo> <QObject> <QString> <QStringList>
        <QTimer> <algorithm> <functional> <memory> <string> <vector>)
    set(widgets <QApplication> <QComboBox> <QLabel> <QLineEdit> <QProgressBar> <QPushButton>
        <QStatusBar> <QToolButton> <QWidget>)
    set(gtest <gtest/gtest.h> <gmock/gmock.h>)
    foreach(target chipflash_core chipflash_engine chipflash-cli)
      target_precompile_headers(${target} PRIVATE ${core})
    endforeach()
    target_precompile_headers(engine_tests PRIVATE ${core} ${gtest})
    foreach(target chipflash_gui chipflash_window)
      target_precompile_headers(${target} PRIVATE ${core} ${widgets})
    endforeach()
    target_precompile_headers(chipflash_tests PRIVATE ${core} ${widgets} ${gtest} <QTemporaryDir>
                              <QTest>)
  endfunction()
  cmake_language(DEFER CALL chipflash_sanitize_precompile)
endif()

if(CHIPFLASH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CHIPFLASH_FUZZ needs clang (libFuzzer): CXX=clang++")
  endif()
  if(NOT CHIPFLASH_SANITIZE)
    message(FATAL_ERROR "CHIPFLASH_FUZZ goes with CHIPFLASH_SANITIZE: a fuzzer without "
                        "sanitizers misses most of what it reaches")
  endif()
endif()
