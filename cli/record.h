// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one run of chipflash-cli comes to, as the one JSON line --json writes when it ends:
// what a production line records of each chip. The names here are an interface that scripts
// and stations are built on (man chipflash-cli lists them): a field or a kind is added, never
// renamed or given another meaning.
#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "engine/files/compare.h"

// How a run ended. Every kind but Ok exits 1, but Usage, which exits 2.
enum class RunOutcome {
    Ok,
    NoAnswer,     // the programmer said nothing in time, went away, or its stream stopped
    BadAnswer,    // it answered, but otherwise than it should: refused, rejected, restarted
    Mismatch,     // the chip is not what it should be: a verify, compare or blank check, reads that disagree
    File,         // an image that cannot go on the chip, a file that cannot be read or saved
    Port,         // the port cannot be opened or used
    Interrupted,  // Ctrl+C, SIGTERM, SIGHUP, or an output that went away
    Declined,     // program's question answered no
    Usage,        // the command line is wrong
    Error,        // anything else
};

// "ok", "no-answer", …: the machine name of the kind.
QString outcomeName(RunOutcome outcome);
int exitStatus(RunOutcome outcome);

struct Record {
    QString command;  // empty: not known (a command line that could not be read)
    QString port;     // empty: no port was used
    std::optional<uint32_t> chipSize;
    // The image file (compare: the first side, "chip" for the chip) and the format it was read
    // or saved in; file2 and format2: compare's second side.
    QString file, format, file2, format2;
    std::optional<int32_t> address;  // the byte commands
    std::optional<int> value;        // read-byte: the byte read; write-byte: the byte written
    std::optional<QByteArray> reply; // send: the programmer's reply as it came
    qint64 bytes = 0;                // the chip's bytes moved
    std::optional<QByteArray> image; // the image whose checksums are given: read or written whole
    RunOutcome outcome = RunOutcome::Error;
    QString message;  // the line that says how it went, in the run's language
    // A check's differing ranges: empty when it matched; none when nothing was compared.
    std::optional<std::vector<DiffRange>> ranges;
    double seconds = 0;

    // One line of compact JSON, without its line feed.
    QByteArray json() const;
};
