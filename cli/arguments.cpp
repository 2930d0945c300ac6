// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/arguments.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include "engine/input/boxnumber.h"
#include "engine/input/chipsize.h"
#include "engine/core/session.h"
#include "platform/core/language.h"

namespace {

// Looks the text up in the "Arguments" context. Without a matching translation Qt returns the
// source itself, so messages still read in English.
QString text(const char* source) { return QCoreApplication::translate("Arguments", source); }

// One row of the command table: the word typed, the command it stands for, and how many arguments
// may follow that word, both limits included.
struct CommandForm {
    const char* name;
    Command command;
    int minArgs, maxArgs;
};

// The table serves both directions: parseArguments goes from name to command, commandName from
// command to name. A command without a row here cannot be given. The limits also protect the
// indexing of the arguments in parseArguments: lowering a minimum means checking each rest[0] and
// rest[1] there.
constexpr CommandForm kCommands[] = {
    {"read", Command::Read, 1, 1},
    {"read-bytes", Command::ReadBytes, 1, 1},
    {"write", Command::Write, 1, 1},
    {"verify", Command::Verify, 1, 1},
    {"blank-check", Command::BlankCheck, 0, 0},
    {"erase", Command::Erase, 0, 0},
    {"erase-sector", Command::EraseSector, 1, 1},
    {"read-byte", Command::ReadByte, 1, 1},
    {"write-byte", Command::WriteByte, 2, 2},
    {"set-size", Command::SetSize, 0, 0},
    {"send", Command::Send, 1, 9},
    {"program", Command::Program, 1, 1},
    {"compare", Command::Compare, 2, 2},
};

// The highest value --passes accepts. The error message prints the same constant, so the limit and
// its text stay in step.
constexpr int kMaxPasses = 100;

// The box forms the window takes ("4096", "$1000", "0x1000"), within what the frame carries.
std::optional<int32_t> number(const QString& text, int32_t max) {
    // An empty result covers both text that is no number and a number out of range; callers word
    // the error themselves. The upper limit is included: with max 255, "255" gives 255 and "256"
    // gives nothing.
    const auto v = tryBoxNumber(text);
    if (!v || *v < 0 || *v > max)
        return std::nullopt;
    return v;
}

}  // namespace

// The result points at a string literal in the table, so it stays valid for the whole run and the
// caller must not free it.
const char* commandName(Command c) {
    for (const CommandForm& f : kCommands)
        if (f.command == c)
            return f.name;
    // A command that has no row gives an empty string, not a null pointer.
    return "";
}

// Looks through the raw argument list without the parser, so it can answer even for a command line
// that parseArguments refuses.
bool jsonAsked(const QStringList& argv) {
    // Entry 0 is the program's own name and is skipped.
    for (const QString& a : argv.mid(1)) {
        // After a bare "--" the rest are positional arguments, so a file called --json there is
        // not taken for the option.
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("--json"))
            return true;
    }
    return false;
}

// True for the commands that work on an image of the chip. The single-address commands give false,
// yet parseArguments still checks their address against the size.
bool dependsOnSize(Command c) {
    switch (c) {
    case Command::Read:
    case Command::ReadBytes:
    case Command::Write:
    case Command::Verify:
    case Command::BlankCheck:
    case Command::Compare:
    case Command::Program:
        return true;
    default:
        return false;
    }
}

// Works in a fixed order: syntax, help and version, options that stand alone, the command and its
// argument count, options tied to certain commands, then the arguments themselves. The first error
// ends it. Fields filled before an error stay in args, so the outcome must be looked at before
// them.
Parsed parseArguments(const QStringList& argv) {
    Parsed out;
    QCommandLineParser p;
    // The descriptions are left empty because helpText supplies the whole help. The third
    // parameter, the value name, is what makes an option take a value; those declared without one
    // are plain switches.
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("PORT"));
    const QCommandLineOption baud(QStringLiteral("baud"), QString(), QStringLiteral("N"));
    const QCommandLineOption size(QStringLiteral("size"), QString(), QStringLiteral("SIZE"));
    const QCommandLineOption quiet(QStringLiteral("quiet"));
    const QCommandLineOption noVerify(QStringLiteral("no-verify"));
    const QCommandLineOption yes(QStringLiteral("yes"));
    const QCommandLineOption noSetSize(QStringLiteral("no-set-size"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("FORMAT"));
    const QCommandLineOption passes(QStringLiteral("passes"), QString(), QStringLiteral("N"));
    const QCommandLineOption hex(QStringLiteral("hex"));
    const QCommandLineOption resume(QStringLiteral("resume"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption lang(QStringLiteral("lang"), QString(), QStringLiteral("LANGUAGE"));
    p.addOptions({port, baud, size, quiet, noVerify, yes, noSetSize, format, passes, hex, resume, json, help, version, lang});
    // Marks the shared result as an error and returns a copy of it, so that a check can end the
    // parse with a single return statement.
    auto error = [&](const QString& text) {
        out.outcome = Parsed::Outcome::Error;
        out.error = text;
        return out;
    };
    // parse() only reports a failure, while QCommandLineParser::process() would print the message
    // and end the program itself.
    if (!p.parse(argv))
        return error(p.errorText());
    // Tested ahead of the other checks, so --help works without a command or beside a bad --baud
    // value. An unknown option has already failed in the parse above. With both switches given,
    // help wins over version.
    if (p.isSet(help)) {
        out.outcome = Parsed::Outcome::Help;
        return out;
    }
    if (p.isSet(version)) {
        out.outcome = Parsed::Outcome::Version;
        return out;
    }

    Arguments& a = out.args;
    // Read (and loaded) before parsing; here it is only checked.
    if (p.isSet(lang) && !languageCode(p.value(lang), availableLanguages()))
        return error(text("--lang: no translation for: %1 (there are: %2)")
                         .arg(p.value(lang), availableLanguages().join(QStringLiteral(", "))));
    // Left out, the port stays unset, which is not the same as given but empty ("--port="); the
    // latter is refused. When an option is repeated, value() returns the last one.
    if (p.isSet(port)) {
        a.port = p.value(port);
        if (a.port->isEmpty())
            return error(text("--port needs a port name"));
    }
    if (p.isSet(baud)) {
        // INT32_MAX sets no tighter limit than the type has, so number() refuses only unreadable
        // or negative text here. Zero gets through it and is caught by the next test.
        a.baud = number(p.value(baud), INT32_MAX);
        if (!a.baud || *a.baud == 0)
            return error(text("--baud: not a line speed: %1").arg(p.value(baud)));
    }
    if (p.isSet(size)) {
        const ChipSizeReading reading = readChipSize(p.value(size));
        if (reading.bytes)
            a.sizeIndex = chipSizeIndex(*reading.bytes);
        // Must come before the general check below: an ambiguous size such as a bare 32K would
        // otherwise be reported merely as not a chip size, without saying what is unclear about
        // it.
        if (!reading.ambiguity.isEmpty())
            return error(text("--size: %1").arg(reading.ambiguity));
        // Still empty here means that the text gave no byte count or that the count matched no
        // chip size.
        if (!a.sizeIndex)
            return error(text("--size: not a chip size (32Kbit .. 4Mbit, 4KB .. 512KB, or 4096 .. 524288 bytes): %1")
                             .arg(p.value(size)));
    }
    a.quiet = p.isSet(quiet);
    a.json = p.isSet(json);

    const QStringList pos = p.positionalArguments();
    if (pos.isEmpty())
        return error(text("no command given"));
    const CommandForm* form = nullptr;
    // Names are compared exactly, case included, so "Read" is an unknown command. The names in the
    // table differ, so at most one row matches.
    for (const CommandForm& c : kCommands)
        if (pos[0] == QLatin1String(c.name))
            form = &c;
    if (!form)
        return error(text("unknown command: %1").arg(pos[0]));
    const QString name = QLatin1String(form->name);
    const QStringList rest = pos.mid(1);
    // Together with the upper limit below, this makes the indexing of rest further down valid:
    // compare and write-byte are sure to have two entries, the file and address commands one.
    if (rest.size() < form->minArgs)
        return error(text("%1: missing argument").arg(name));
    if (rest.size() > form->maxArgs)
        return error(text("%1: too many arguments").arg(name));
    a.command = form->command;
    // An option that does not fit the command is an error instead of being ignored, so the user
    // learns that it would have had no effect. The checks below follow the same rule.
    if (p.isSet(noVerify)) {
        if (a.command != Command::Write && a.command != Command::WriteByte)
            return error(text("--no-verify goes with write and write-byte only"));
        a.verify = false;
    }
    if (p.isSet(yes)) {
        if (a.command != Command::Program)
            return error(text("--yes goes with program only"));
        a.yes = true;
    }
    // Accepted with every command, and also when --size is missing.
    a.setSize = !p.isSet(noSetSize);
    if (p.isSet(format)) {
        // The name is checked before the command, so a misspelt format is reported as such even
        // with a command that takes no format.
        const auto f = imageFormatByName(p.value(format));
        if (!f)
            return error(QCoreApplication::translate("Arguments", "--format: not an image format (raw, ihex, srec): %1")
                             .arg(p.value(format)));
        // These are the commands that take an image file; a new one must be added here as well as
        // to the table and the switch below.
        if (a.command != Command::Read && a.command != Command::ReadBytes && a.command != Command::Write &&
            a.command != Command::Verify && a.command != Command::Compare &&
            a.command != Command::Program)
            return error(QCoreApplication::translate("Arguments", "--format goes with read, read-bytes, write, verify, compare and program only"));
        a.format = *f;
    }
    if (p.isSet(passes)) {
        if (a.command != Command::Read && a.command != Command::ReadBytes)
            return error(QCoreApplication::translate("Arguments", "--passes goes with read and read-bytes only"));
        const auto n = number(p.value(passes), kMaxPasses);
        // number() has already refused negative values and those above the limit, so "101" arrives
        // empty; "0" arrives as a number and fails the second test.
        if (!n || *n < 1)
            return error(QCoreApplication::translate("Arguments", "--passes: not a number of reads (1 .. %1): ").arg(kMaxPasses) + p.value(passes));
        a.passes = *n;
    }
    if (p.isSet(resume)) {
        // The programmer streams the chip from address 0 whatever it is told.
        if (a.command != Command::ReadBytes)
            return error(QCoreApplication::translate("Arguments", "--resume goes with read-bytes only: a read by the stream "
                                                                  "always starts at address 0"));
        a.resume = true;
    }
    if (p.isSet(hex)) {
        if (a.command != Command::Compare)
            return error(QCoreApplication::translate("Arguments", "--hex goes with compare only"));
        a.hex = true;
    }

    // Moves the arguments into the fields of the chosen command. Commands that land in the default
    // branch have a maximum of 0 in the table, so nothing they were given is dropped.
    switch (a.command) {
    case Command::Read:
    case Command::ReadBytes:
    case Command::Write:
    case Command::Verify:
    case Command::Program:
        a.file = rest[0];
        // An empty quoted argument still counts as one, so it passes the count check and has to be
        // caught here.
        if (a.file.isEmpty())
            return error(text("%1: empty file name").arg(name));
        break;
    case Command::Compare:
        a.file = rest[0];
        a.file2 = rest[1];
        // The order of the two sides is kept as typed. Either of them may be the word for the chip
        // in place of a file name.
        if (a.file.isEmpty() || a.file2.isEmpty())
            return error(text("%1: empty file name").arg(name));
        // Two reads of the chip compared are a read that is proved: read --passes 2.
        if (a.file == kChipSide && a.file2 == kChipSide)
            return error(name + QCoreApplication::translate("Arguments", ": one side at most is the chip (two reads: read --passes 2 FILE)"));
        break;
    case Command::EraseSector:
    case Command::ReadByte:
    case Command::WriteByte: {
        // 0xFFFFFF is the most that three address bytes can hold. This first check is about the
        // frame; the one against the chip's size follows.
        const auto address = number(rest[0], 0xFFFFFF);
        if (!address)
            return error(text("%1: not an address (0 .. 0xFFFFFF): %2").arg(name, rest[0]));
        a.address = *address;
        // The programmer takes an address modulo its chip size: one past the chip would land
        // on another byte (0x1000 on a 4096-byte chip is address 0).
        const uint32_t chip = Session::kReadBufSize >> a.sizeIndex.value_or(0);
        // Each step of the index halves the size, and index 0 stands in when --size is left out.
        // On a 4096-byte chip 4095 passes and 4096 is refused, with the last address shown as
        // 0x000FFF. The cast is sound because number() lets no negative value through.
        if (uint32_t(*address) >= chip)
            return error(text("%1: the address %2 is past the end of the chip (%3 bytes, the last address 0x%4)")
                             .arg(name, rest[0])
                             .arg(chip)
                             .arg(QStringLiteral("%1").arg(chip - 1, 6, 16, QLatin1Char('0')).toUpper()));
        if (a.command == Command::WriteByte) {
            // The limit of 255 is what keeps the cast to uint8_t below from cutting anything off.
            const auto value = number(rest[1], 255);
            if (!value)
                return error(text("%1: not a byte (0 .. 255): %2").arg(name, rest[1]));
            a.value = uint8_t(*value);
        }
        break;
    }
    case Command::Send:
        // "send 5 0x10" becomes the bytes 5 and 16 followed by seven zeros. The table allows nine
        // arguments at most, so the resize after the loop only pads and does not cut.
        for (const QString& b : rest) {
            const auto value = number(b, 255);
            if (!value)
                return error(text("%1: not a byte (0 .. 255): %2").arg(name, b));
            a.frame.push_back(uint8_t(*value));
        }
        // The manual panel's boxes start at 0: the ones not given stay so.
        a.frame.resize(9, 0);
        break;
    default:
        break;
    }
    // Set last, so Run means that every check above has passed.
    out.outcome = Parsed::Outcome::Run;
    return out;
}

// The whole text is one translation key: changing a single character here makes the lookup miss
// until the translations carry the same source. The ini path replaces %1, so no other percent sign
// followed by a digit may appear in the text.
QString helpText(const QString& iniPath) {
    return QCoreApplication::translate("Arguments",
        "usage: chipflash-cli [options] COMMAND [ARGUMENTS]\n"
        "Reads, writes and erases a flash chip through the programmer on a serial port.\n"
        "\n"
        "Commands:\n"
        "  program FILE           erase the chip, check it is blank, write FILE and\n"
        "                         verify it, after a question (--yes: none)\n"
        "  read FILE              read the chip into FILE as one stream\n"
        "  read-bytes FILE        read the chip into FILE address by address\n"
        "  write FILE             write FILE to the chip, then read it back and compare\n"
        "  verify FILE            read the chip and compare it with FILE\n"
        "  blank-check            read the chip: is every byte 0xFF?\n"
        "  erase                  erase the whole chip and wait for the programmer\n"
        "  erase-sector ADDR      erase the sector that holds ADDR\n"
        "  read-byte ADDR         read one byte\n"
        "  write-byte ADDR VALUE  write one byte, then read it back and compare\n"
        "  set-size               tell the programmer the chip size (--size)\n"
        "  send B1 [... B9]       send a frame of 1 to 9 bytes (bytes 1..9; missing ones\n"
        "                         are 0) with its marks and check byte, and print the\n"
        "                         programmer's reply\n"
        "  compare A B            compare two images, either of them \"chip\" for a read\n"
        "                         of the chip: where they differ and what that points to\n"
        "\n"
        "Options:\n"
        "  --port PORT            the port (ttyUSB0, /dev/pts/3); default: comport.ini\n"
        "  --baud N               the line speed; default: comport.ini, else 57600\n"
        "  --size SIZE            chip size: 32Kbit 64Kbit 128Kbit 256Kbit 512Kbit 1Mbit\n"
        "                         2Mbit 4Mbit, 4KB .. 512KB (1 KB = 1024 bytes), or\n"
        "                         4096 .. 524288 bytes; a bare K or M is refused (32K:\n"
        "                         32 Kbit or 32 KB?). Given, it is sent to the\n"
        "                         programmer before a command that reads or writes the\n"
        "                         chip; left out, the size is 4Mbit and the programmer is\n"
        "                         not told (it keeps the size it has)\n"
        "  --no-set-size          do not send --size to the programmer\n"
        "  --no-verify            write: do not read the chip back; write-byte: do not\n"
        "                         read the byte back\n"
        "  --yes                  program: erase and write without asking\n"
        "  --format FORMAT        the image file's format: raw, ihex (Intel HEX) or srec\n"
        "                         (S-record); default: by the extension (.hex .ihx,\n"
        "                         .s19 .s28 .s37 .srec .mot), else by the content when\n"
        "                         reading, else raw\n"
        "  --passes N             read, read-bytes: read until two reads in a row agree,\n"
        "                         at most N reads (default 1); nothing is saved otherwise\n"
        "  --resume               read-bytes: go on from where an earlier read-bytes into\n"
        "                         the same FILE on the same --size ended early (what it\n"
        "                         read is kept in FILE.partial-ADDRESS-of-SIZE until the\n"
        "                         read is whole); a read by the stream cannot go on\n"
        "  --hex                  compare: the differing rows side by side, 16 bytes a\n"
        "                         row, differing bytes marked with *\n"
        "  --quiet                no progress, and only errors (read-byte still prints\n"
        "                         its byte)\n"
        "  --json                 print one line of JSON when the command ends: what it\n"
        "                         did and how it went (man chipflash-cli); the other\n"
        "                         lines go to stderr\n"
        "  -h, --help             show this text\n"
        "  -v, --version          show the version\n"
        "  --lang LANGUAGE        ru: the original texts, en: English; default: the locale's\n"
        "\n"
        "Addresses and values are decimal, or hex after $, x or 0x. The line settings\n"
        "come from the window's comport.ini (%1).\n"
        "Ctrl+C (SIGINT), SIGTERM, SIGHUP and a closed output stop what runs and reset\n"
        "the programmer; nothing half-read is saved as FILE (read-bytes keeps it in its\n"
        "partial file, for --resume).\n"
        "Exit status: 0 done, 1 failed (the reason is the last line), 2 usage error;\n"
        "compare: 0 equal, 1 not.\n")
        .arg(iniPath);
}
