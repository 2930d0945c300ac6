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
