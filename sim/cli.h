// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// chipsim's command line, kept out of main() so that tests can run an engine made from it.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/engine.h"

namespace chipsim {

struct Args {
    Options options;
    std::uint32_t baud = 0;
    std::string image, save, link;
    bool verbose = false;
    bool help = false;  // --help came before anything wrong; nothing after it was read
};

// What to tell the user; chipsim prints it and exits 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

extern const char* const kHelp;

// The arguments after the program's name.
Args parseArgs(const std::vector<std::string>& args);

}  // namespace chipsim
