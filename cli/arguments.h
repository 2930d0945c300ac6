// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the command line asks for, checked before anything touches the programmer.
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "engine/files/images.h"

enum class Command {
    Read, ReadBytes, Write, Verify, BlankCheck, Erase, EraseSector, ReadByte, WriteByte, SetSize, Send, Compare,
    Program
};

// The commands whose transfer counts on the programmer being on the chip size chosen.
bool dependsOnSize(Command c);
// The command's name on the command line ("read-bytes").
const char* commandName(Command c);
// --json is asked for, whether the rest of the command line can be read or not.
bool jsonAsked(const QStringList& argv);

// compare: this side is a read of the chip, not a file.
inline const QString kChipSide = QStringLiteral("chip");

struct Arguments {
    Command command = Command::Read;
    QString file;
    QString file2;  // compare: the second side
    int32_t address = 0;
    uint8_t value = 0;
    std::vector<uint8_t> frame;  // send: bytes 1..9
    std::optional<QString> port;
    std::optional<int32_t> baud;
    std::optional<int> sizeIndex;  // the window's size list: 524288 >> index bytes
    bool quiet = false;
    bool verify = true;  // write: read the chip back; write-byte: read the byte back
    bool yes = false;    // program: confirmed on the command line
    bool setSize = true;  // --size is sent to the programmer before a transfer
    ImageFormat format = ImageFormat::Auto;  // the image file's: by its name, or as --format says
    int passes = 1;    // read, read-bytes: reads until two in a row agree
    bool resume = false;  // read-bytes: goes on from what an earlier read that ended early kept
    bool hex = false;  // compare: the differing rows side by side
    bool json = false; // one JSON record on stdout when the command ends; the lines on stderr
};

// What parsing came to: a run, the help or the version (exit 0), or a usage error (exit 2).
struct Parsed {
    enum class Outcome { Run, Help, Version, Error } outcome = Outcome::Error;
    Arguments args;
    QString error;
};

Parsed parseArguments(const QStringList& argv);
// iniPath: where the line settings are read from.
QString helpText(const QString& iniPath);
