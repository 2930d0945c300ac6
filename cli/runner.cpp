// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/runner.h"

#include <algorithm>

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include "cli/console.h"
#include "cli/interrupt.h"
#include "cli/record.h"
#include "engine/files/checkreport.h"
#include "engine/files/compare.h"
#include "engine/files/images.h"
#include "engine/settings/portsettings.h"
#include "engine/core/ratemeter.h"
#include "engine/core/reply.h"
#include "engine/core/session.h"
#include "platform/core/errors.h"
#include "platform/core/printable.h"
#include "platform/core/savefile.h"
#include "platform/core/tcomport.h"

namespace {

// The single-address commands get their reply at once from a device that works; a chip erase
// takes as long as the chip needs.
constexpr int kReplyMs = 3000;


std::span<const uint8_t> bytesOf(const QByteArray& a) {
    return {reinterpret_cast<const uint8_t*>(a.constData()), size_t(a.size())};
}

// One side of a --hex row: 16 bytes, each followed by "*" where it differs.
QString hexRowSide(const Comparison& cmp, const QByteArray& image, uint32_t row) {
    QString s;
    for (uint32_t a = row; a < row + 16; ++a) {
        if (a < cmp.length())
            s += QStringLiteral("%1").arg(uint8_t(image[qsizetype(a)]), 2, 16, QLatin1Char('0')).toUpper() +
                 QLatin1Char(cmp.differs(a) ? '*' : ' ');
        else
            s += QStringLiteral("   ");
    }
    return s;
}

QString text(const char* source) { return QCoreApplication::translate("Cli", source); }

// The kind of the run's record for how the session's operation ended.
RunOutcome runOutcome(Outcome::Kind kind) {
    switch (kind) {
    case Outcome::Kind::NoAnswer:
        return RunOutcome::NoAnswer;
    case Outcome::Kind::Rejected:
    case Outcome::Kind::Unclear:
        return RunOutcome::BadAnswer;
    case Outcome::Kind::Mismatch:
        return RunOutcome::Mismatch;
    case Outcome::Kind::FileError:
        return RunOutcome::File;
    case Outcome::Kind::Done:
    case Outcome::Kind::Refused:
    case Outcome::Kind::Break:
    case Outcome::Kind::Failed:
        break;
    }
    return RunOutcome::Error;
}

// A byte of a reply as it came; a reply cut short has 0 for its missing bytes.
uint8_t replyByte(const QByteArray& reply, int i) { return i < reply.size() ? uint8_t(reply[i]) : 0; }

class Run {
    Q_DECLARE_TR_FUNCTIONS(Compare)
public:
    Run(const Arguments& a, Session& s, Console& c, Interrupt& i) : a_(a), s_(s), c_(c), interrupt_(&i) {}

    int exec() {
        clock_.start();
        // The connections end with this run: the session outlives it and still emits while it
        // closes the port.
        QObject::connect(&s_, &Session::logLine, &context_, [this](const QString& text) {
            if (!a_.quiet)
                show(printableName(text));
        });
        // The receive handler's one piece of work that can fail is saving the stream it took.
        QObject::connect(&s_, &Session::receiveError, &context_, [this](const QString& m, const QString& detail) {
            kind_ = RunOutcome::File;
            error(m, detail);
        });
        // How far a write came: the blocks the programmer acknowledged.
        QObject::connect(&s_, &Session::writeBegun, &context_, [this] {
            writing_ = true;
            written_ = 0;
        });
        QObject::connect(&s_, &Session::countChanged, &context_, [this](uint32_t count) {
            if (writing_)
                written_ = count;
        });
        QObject::connect(&s_, &Session::transferChanged, &context_, [this](bool running) {
            if (!running)
                writing_ = false;
        });
        QObject::connect(&s_, &Session::progressMaxChanged, &context_, [this](uint32_t max) { total_ = max; });
        QObject::connect(&s_, &Session::rateChanged, &context_,
                         [this](double rate, int left) { showProgress(rate, left); });
        QObject::connect(&s_, &Session::busyChanged, &context_, [this](bool busy) {
            if (!busy)
                c_.clearProgress();
        });
        Interrupt* interrupt = interrupt_;
        c_.setOnClosed([interrupt] { interrupt->outputClosed(); });
        interrupt_->setOnInterrupt([this] {
            resetSent_ = s_.isOpen();
            s_.abortAll();
        });

        bool ok = false;
        try {
            // A signal that came before anything was sent: there is nothing to end.
            if (!interrupt_->happened())
                ok = operate();
        } catch (const EComPort& e) {
            kind_ = RunOutcome::Port;
            error(s_.comPort().settings().Port + QStringLiteral(": ") + e.message(), e.detail());
        } catch (const EInOutError& e) {
            kind_ = RunOutcome::File;
            error(e.message(), e.detail());
        } catch (const EChipflash& e) {
            error(e.message(), e.detail());
        } catch (const std::exception& e) {
            error(QString::fromLocal8Bit(e.what()));
        }
        const RunOutcome outcome = conclude(ok);
        if (a_.json)
            c_.out(QString::fromUtf8(record(outcome).json()));
        return exitStatus(outcome);
    }

private:
    RunOutcome conclude(bool ok) {
        interrupt_->setOnInterrupt({});
        c_.clearProgress();
        // What the operation said did not all reach the reader: the command has not done its
        // part (read-byte's answer is its output).
        const bool outLost = !c_.outError().isEmpty();
        if (outLost)
            error(QCoreApplication::translate("chipflash-cli", "standard output: %1").arg(c_.outError()));
        if (interrupt_->happened()) {
            error(resetSent_ ? text("interrupted; the programmer was sent the reset frame")
                             : QCoreApplication::translate("chipflash-cli", "interrupted"));
            return RunOutcome::Interrupted;
        }
        if (outLost)
            return RunOutcome::Interrupted;
        if (ok && !failed_)
            return RunOutcome::Ok;
        // The operation's own lines say why; with --quiet they have not been shown yet. A
        // check's report is shown whole, its first line first.
        if (!failed_ && a_.quiet) {
            if (!ended_.report.isEmpty())
                for (const QString& line : ended_.report)
                    c_.err(line);
            else if (const QString last = lastLine(); !last.isEmpty())
                c_.err(last);
        }
        if (kind_)
            return *kind_;
        return runOutcome(ended_.kind);
    }

    // The last line the operation the run ended on wrote; a byte the chip gave ("Read byte 10
    // … [LF]") is text from outside, which on a terminal would break the line or steer it.
    QString lastLine() const { return printableName(ended_.checksum.isEmpty() ? ended_.verdict : ended_.checksum); }

    // The line that says how the run went: chipflash-cli's own error, else a check's first
    // line, else what the command printed, else the last line the operation wrote.
    QString verdict() const {
        if (!lastError_.isEmpty())
            return lastError_;
        if (!ended_.report.isEmpty())
            return ended_.report.first();
        if (!printed_.isEmpty())
            return printed_;
        return lastLine();
    }

    QString formatOf(const QString& file) const { return imageFormatName(saveFormatFor(file, a_.format)); }

    Record record(RunOutcome outcome) const {
        Record r;
        r.command = QLatin1String(commandName(a_.command));
        const bool twoFiles = a_.command == Command::Compare && a_.file != kChipSide && a_.file2 != kChipSide;
        if (!twoFiles)
            r.port = s_.comPort().settings().Port;
        r.chipSize = s_.chipSize();
        r.file = a_.file;
        r.file2 = a_.file2;
        if (!a_.file.isEmpty() && a_.file != kChipSide)
            r.format = formatOf(a_.file);
        if (!a_.file2.isEmpty() && a_.file2 != kChipSide)
            r.format2 = formatOf(a_.file2);
        const ChipImage& image = s_.lastChipImage();
        switch (a_.command) {
        case Command::Read:
        case Command::ReadBytes:
            r.bytes = s_.countByte();
            if (image.from == ChipImage::From::Read && !image.file.isEmpty())
                r.image = image.bytes;
            break;
        case Command::Verify:
        case Command::BlankCheck:
        case Command::Compare:
            if (twoFiles)
                break;
            r.bytes = s_.countByte();
            if (image.from != ChipImage::From::Nothing && image.from != ChipImage::From::Read)
                r.image = image.bytes;
            break;
        case Command::Write:
        case Command::Program:
            r.bytes = written_;
            if (!writeImage_.isEmpty() && written_ == writeImage_.size())
                r.image = writeImage_;
            break;
        case Command::ReadByte:
            r.address = a_.address;
            if (outcome == RunOutcome::Ok && byteRead_) {
                r.value = *byteRead_;
                r.bytes = 1;
            }
            break;
        case Command::WriteByte:
            r.address = a_.address;
            r.value = a_.value;
            r.bytes = byteWritten_ ? 1 : 0;
            break;
        case Command::EraseSector:
            r.address = a_.address;
            break;
        case Command::Send:
            if (replied_)
                r.reply = reply_;
            break;
        case Command::Erase:
        case Command::SetSize:
            break;
        }
        r.outcome = outcome;
        r.message = verdict();
        if (outcome == RunOutcome::Ok || outcome == RunOutcome::Mismatch)
            r.ranges = ranges_;
        r.seconds = double(clock_.nsecsElapsed()) / 1e9;
        return r;
    }

    // A run before this one may have left an answer on its way (an erase it did not wait
    // out, a wait it gave up, Ctrl+C): every operation opens with the reset frame and its
    // answer, after which every reply is this run's.
    bool inStep() {
        s_.answerMayBeOwed();
        const Outcome& o = took(s_.inStep(kReplyMs));
        if (o)
            return true;
        // A programmer that answered otherwise is not silent: the session's line names what it said.
        return o.kind != Outcome::Kind::Rejected && noReply(kReplyMs);
    }

    // The programmer on the size chosen before a transfer that counts on it.
    bool tellSize() {
        if (!a_.sizeIndex || !a_.setSize || !dependsOnSize(a_.command))
            return true;
        if (!done(took(s_.tellChipSize(kReplyMs)), kReplyMs))
            return false;
        s_.log(tr("Size %1 Byte sent to the programmer").arg(s_.chipSize()));
        return true;
    }

    // program's question on a terminal: only "y" or "yes" goes on.
    bool confirm() {
        c_.prompt(tr("Erase the chip and program it with %1? [y/N] ").arg(a_.file));
        QByteArray answer;
        bool done = false;
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
            char buf[256];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n > 0)
                answer.append(buf, int(n));
            if (n <= 0 || answer.contains('\n'))
                done = true;
        });
        // The command line's one wait of its own: for the operator, not the programmer. It comes
        // before the port is opened and its first frame, so the session has nothing to wait on;
        // the signals reach it through the event loop, as everywhere.
        while (!done && !interrupt_->pending() && !interrupt_->happened())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!done) {
            c_.err(QString());
            return false;
        }
        const QString a = QString::fromLocal8Bit(answer).trimmed().toLower();
        if (a == QLatin1String("y") || a == QLatin1String("yes"))
            return true;
        kind_ = RunOutcome::Declined;
        error(tr("program: not confirmed; nothing was sent"));
        return false;
    }

    bool operate() {
        if (a_.sizeIndex)
            s_.selectChipSize(Session::kReadBufSize >> *a_.sizeIndex);
        {
            Session::Options o = s_.options();
            o.imageFormat = a_.format;
            s_.setOptions(o);
        }
        if (a_.command == Command::Compare)
            return compare();
        // A file that cannot be saved costs no frame and no time on the chip.
        if (a_.command == Command::Read || a_.command == Command::ReadBytes)
            checkSaveTarget(a_.file);
        // The image is checked before the first frame, the reset that brings the programmer in
        // step included: a file that cannot go on the chip costs the chip nothing.
        if (a_.command == Command::Write || a_.command == Command::Verify) {
            const Image image = ::loadImage(a_.file, s_.chipSize(), a_.format);
            if (a_.command == Command::Write)
                writeImage_ = image.bytes;
        }
        // An image that cannot go on the chip is refused before the question and any frame.
        if (a_.command == Command::Program) {
            writeImage_ = s_.programImage(a_.file);
            if (!a_.yes && !confirm())
                return false;
        }
        s_.open();
        Session::Options o = s_.options();
        o.readPasses = a_.passes;
        o.verifyAfterWrite = a_.verify;
        o.goOnHint = tr("read-bytes --resume into the same file, on the same size, goes on from there");
        // Nothing here needs an event pass between two frames, only Ctrl+C, the signals and a
        // reader that went away, which must act before the next frame goes out; the wait for
        // each reply turns the loop for everything else.
        o.betweenFrames = [interrupt = interrupt_] { interrupt->actNow(); };
        // For the same reason the wait for a reply reads the port itself, and wakes for a signal.
        o.waitReadsPort = true;
        o.waitWakeFd = interrupt_->wakeDescriptor();
        s_.setOptions(o);
        if (!inStep() || !tellSize())
            return false;
        switch (a_.command) {
        case Command::Program:
            return ended(s_.program(writeImage_, a_.file));
        case Command::Read:
            return ended(s_.readAgreed(a_.file, Session::ChipRead::Stream));
        case Command::ReadBytes:
            return readBytes();
        case Command::Write:
            return ended(s_.writeFromFile(a_.file));
        case Command::Verify:
            return ended(s_.verifyFile(a_.file));
        case Command::BlankCheck:
            return ended(s_.blankCheck());
        case Command::Erase:
            // As long as Program waits for it.
            return done(took(s_.eraseChip(s_.options().eraseBoundMs)), s_.options().eraseBoundMs);
        case Command::EraseSector:
            return done(took(s_.eraseSector(a_.address, kReplyMs)), kReplyMs);
        case Command::ReadByte: {
            const Outcome& o = took(s_.readByte(a_.address, kReplyMs));
            byteRead_ = o.byte;
            // The byte is the command's answer, not chatter: printed even with --quiet.
            if (o && a_.quiet)
                output(lastLine());
            return done(o, kReplyMs, Words::Read);
        }
        case Command::WriteByte: {
            const Outcome& o = took(s_.writeByte(a_.address, uint8_t(a_.value), a_.verify, kReplyMs));
            byteWritten_ = o.count == 1;
            ranges_ = o.ranges;
            // Once the byte was taken, what failed was its read-back.
            return done(o, kReplyMs, byteWritten_ ? Words::Read : Words::Bytes);
        }
        case Command::SetSize:
            return done(took(s_.tellChipSize(kReplyMs)), kReplyMs);
        case Command::Send: {
            Frame frame{};
            frame[0] = kFrameStart;
            std::copy(a_.frame.begin(), a_.frame.end(), frame.begin() + 1);
            frame[11] = kFrameEnd;
            sealFrame(frame);
            const Outcome& o = took(s_.send(frame, kReplyMs));
            if (o.kind == Outcome::Kind::NoAnswer || o.kind == Outcome::Kind::Break)
                return noReply(kReplyMs);
            replied_ = true;
            reply_ = o.reply;
            const uint8_t first = replyByte(o.reply, 0), second = replyByte(o.reply, 1);
            // The reply is the command's output, whatever it is.
            output(tr("Reply %1 %2 %3: \"%4\"")
                       .arg(hexByte(first), hexByte(second), hexByte(replyByte(o.reply, 2)), replyShown(first, second)));
            if (!o) {
                kind_ = RunOutcome::BadAnswer;
                error(QStringLiteral("the programmer answered \"%1\"").arg(replyShown(first, second)));
                return false;
            }
            return true;
        }
        case Command::Compare:
            break;
        }
        return false;
    }

    // Two images, or the chip and an image: the chip, when it is one of them, comes first as
    // what a chip gave, the other as what it should hold.
    bool compare() {
        const bool chipFirst = a_.file == kChipSide, chipSecond = a_.file2 == kChipSide;
        const QString nameA = chipSecond ? a_.file2 : a_.file, nameB = chipSecond ? a_.file : a_.file2;
        const bool withChip = chipFirst || chipSecond;
        const QByteArray b = loadNoted(nameB);
        QByteArray a;
        if (withChip) {
            s_.open();
            if (!inStep() || !tellSize() || !took(s_.readChipImage(ChipImage::From::Compare, nameB, b)).ok())
                return false;
            a = s_.lastChipImage().bytes;
        } else {
            a = loadNoted(nameA);
        }
        const Outcome& report = took(
            checkReport(bytesOf(a), bytesOf(b),
                        {CheckSides::Check::Compare, nameA, nameB, withChip ? std::optional(s_.chipSize()) : std::nullopt}));
        ranges_ = report.ranges;
        for (const QString& l : report.report)
            s_.log(l);
        if (report.ok())
            return true;
        kind_ = RunOutcome::Mismatch;
        if (a_.hex) {
            const Comparison cmp(bytesOf(a), bytesOf(b));
            output(tr("address").leftJustified(8) + QStringLiteral("  ") + nameA.leftJustified(48) + QStringLiteral(" | ") + nameB);
            for (auto d = cmp.firstDifference(); d; d = cmp.differenceAfter(*d / 16 * 16 + 15)) {
                const uint32_t row = *d / 16 * 16;
                output((hexAddress(row) + QStringLiteral("  ") + hexRowSide(cmp, a, row) + QStringLiteral("| ") +
                        hexRowSide(cmp, b, row))
                           .trimmed());
            }
        }
        return false;
    }

    // read-bytes goes on from what an earlier one kept only when told to: without --resume a
    // script reads the chip as it always did, and a line says what it could have gone on from.
    bool readBytes() {
        std::optional<PartialRead> goOn = s_.partialRead(a_.file);
        if (goOn && !a_.resume) {
            s_.log(tr("%1 keeps an earlier read that stopped at %2: --resume goes on from there; this read starts "
                      "from the start and replaces it")
                       .arg(printableName(goOn->path), hexAddress(goOn->address)));
            goOn.reset();
        } else if (!goOn && a_.resume) {
            s_.log(tr("Nothing kept to go on from: reading from the start"));
        }
        return ended(s_.readAgreed(a_.file, Session::ChipRead::ByBytes, goOn));
    }

    // The outcome the run goes on from, or ends on.
    const Outcome& took(Outcome o) {
        ended_ = std::move(o);
        return ended_;
    }

    // A check's ranges are the run's (none when it compared nothing).
    bool ended(Outcome o) {
        ranges_ = took(std::move(o)).ranges;
        return ended_.ok();
    }

    // An image to compare, and the line that says when a file read as raw looks like records.
    QByteArray loadNoted(const QString& name) {
        const Image image = ::loadImage(name, s_.chipSize(), a_.format);
        if (const QString note = rawImageNote(name, image); !note.isEmpty())
            s_.log(note);
        return image.bytes;
    }

    // How a one-frame command went, in chipflash-cli's own words: an answer that was not the
    // one owed shown as its bytes, or, for a read, as the text of its first two.
    enum class Words { Bytes, Read };
    bool done(const Outcome& o, int ms, Words words = Words::Bytes) {
        switch (o.kind) {
        case Outcome::Kind::Done:
            return true;
        case Outcome::Kind::Rejected:
            kind_ = RunOutcome::BadAnswer;
            if (words == Words::Read)
                error(text("the programmer answered \"%1\"").arg(replyShown(replyByte(o.reply, 0), replyByte(o.reply, 1))));
            else
                error(text("the programmer answered %1").arg(bytesShown(o.reply)));
            return false;
        case Outcome::Kind::Unclear:
            kind_ = RunOutcome::BadAnswer;
            error(text("the programmer's answer to the read was cut short %1 times: no byte came").arg(Session::kReadSends));
            return false;
        case Outcome::Kind::Mismatch:
            kind_ = RunOutcome::Mismatch;  // the session's line says where and how
            return false;
        default:
            return noReply(ms);
        }
    }

    // As the command line's other errors, in lower case.
    QString noAnswer(int ms) const {
        QString text = s_.noAnswerText();
        text[0] = text[0].toLower();
        return text + tr(" (no reply within %1 s)").arg(ms / 1000);
    }

    bool noReply(int ms) {
        if (interrupt_->happened())
            return false;
        kind_ = RunOutcome::NoAnswer;
        if (!s_.isOpen())
            error(text("%1: the programmer went away").arg(s_.comPort().settings().Port));
        else
            error(noAnswer(ms));
        return false;
    }

    void showProgress(double rate, int left) {
        const uint32_t done = std::min(s_.countByte(), total_);
        const int percent = total_ ? int(uint64_t(done) * 100 / total_) : 0;
        c_.progress(text("%1%  %2/%3 byte  %4").arg(percent, 3).arg(done).arg(total_).arg(rateText(rate, left)));
    }

    // The program's own message first, as the window's error box shows it; what the system
    // said and what to do about it under it.
    void error(const QString& text, const QString& detail = {}) {
        failed_ = true;
        lastError_ = text;
        c_.err(QStringLiteral("chipflash-cli: ") + text);
        for (const QString& line : detail.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            c_.err(QStringLiteral("  ") + line);
    }

    // A line of the run: on stdout, or beside the JSON on stderr.
    void show(const QString& line) {
        if (a_.json)
            c_.err(line);
        else
            c_.out(line);
    }
    // What the command is asked to print (a byte read, a reply, the rows that differ): with
    // --json the record holds it, and a line beside it says it unless --quiet.
    void output(const QString& line) {
        printed_ = line;
        if (!a_.json)
            c_.out(line);
        else if (!a_.quiet)
            c_.err(line);
    }

    const Arguments& a_;
    Session& s_;
    Console& c_;
    Outcome ended_;  // how the operation the run ended on ended
    QString printed_;  // the last line the command printed as its answer
    QString lastError_;
    QByteArray writeImage_;  // write, program: the image, checked before the first frame
    uint32_t written_ = 0;   // the bytes of it the programmer acknowledged
    bool writing_ = false;
    bool byteWritten_ = false;  // write-byte: the programmer acknowledged the byte
    bool replied_ = false;      // send: a reply came
    QByteArray reply_;          // ... and what it was
    std::optional<uint8_t> byteRead_;  // read-byte: the byte the chip gave
    std::optional<std::vector<DiffRange>> ranges_;  // the check the run ended on: its differing ranges
    std::optional<RunOutcome> kind_;  // what chipflash-cli itself knows of a failure
    QElapsedTimer clock_;
    uint32_t total_ = 0;
    bool failed_ = false;
    Interrupt* interrupt_;  // the program's, for its whole run
    bool resetSent_ = false;
    QObject context_;
};

}  // namespace

int runCommand(const Arguments& args, Session& session, Console& console, Interrupt& interrupt) {
    return Run(args, session, console, interrupt).exec();
}
