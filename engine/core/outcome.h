// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How an operation on the chip ended, as a value the front ends act on: the window and the
// command line decide by its kind, never by a log line or by the reply's bytes.
#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "engine/files/compare.h"

struct Outcome {
    enum class Kind {
        Done,
        Refused,    // stopped before its first frame (nothing was sent)
        Rejected,   // the programmer answered otherwise than it should: refused, rejected, restarted
        NoAnswer,   // the programmer said nothing in time, went away, or its stream stopped
        Break,      // the operator, a signal or the window closing ended it
        Unclear,    // an answer that can be read neither way, or one cut short
        Mismatch,   // the chip is not what it should be: a verify, a compare, a blank check, reads that disagree
        FileError,  // an image that cannot go on the chip, a file that cannot be read or saved
        Failed,     // otherwise: a stream of the wrong length, a save that failed; its lines say how
    };
    Kind kind = Kind::Done;
    // How far it came: the bytes the chip gave or took (the acknowledged ones for a write).
    uint32_t count = 0;
    // The line that says how it ended: the last one it logged but for a checksum line after it.
    QString verdict;
    // The checksum line of the image written or read, when the operation ended with it.
    QString checksum;
    // The lines it ended with where one line does not say it all, the one that says how it
    // went first: a check's report, or why a byte-by-byte read ended and where it is kept.
    QStringList report;
    // A comparison's differing ranges: empty when it matched; none when nothing was compared.
    std::optional<std::vector<DiffRange>> ranges;
    // The programmer's reply as it came, where its bytes are the result (a read byte, a
    // frame sent by hand) or where it answered wrongly.
    QByteArray reply;
    // A single read: the byte the chip holds.
    std::optional<uint8_t> byte;

    // The one line to show of it: the report's first line, else the verdict.
    const QString& line() const { return report.isEmpty() ? verdict : report.first(); }

    bool ok() const { return kind == Kind::Done; }
    explicit operator bool() const { return ok(); }
};
