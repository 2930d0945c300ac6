#include "cli/runner.h"

#include <algorithm>

#include <QCoreApplication>

#include "cli/console.h"
#include "cli/interrupt.h"
#include "engine/portsettings.h"
#include "engine/ratemeter.h"
#include "engine/session.h"
#include "platform/core/errors.h"
#include "platform/core/tcomport.h"

namespace {

// The single-address commands get their reply at once from a device that works; a chip erase
// takes as long as the chip needs.
constexpr int kReplyMs = 3000;
constexpr int kEraseReplyMs = 120000;

QString text(const char* source) { return QCoreApplication::translate("Cli", source); }

// How the session's line of a read reply begins, in the language it speaks.
QString readBytePrefix() {
    return QCoreApplication::translate("Session", "Read byte %1   [0x%2]   [%3]").section(QLatin1String("%1"), 0, 0);
}

QString replyText(uint8_t first, uint8_t second) {
    auto show = [](uint8_t b) {
        return b >= 0x20 && b < 0x7F ? QString(QChar(b)) : QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    };
    return show(first) + show(second);
}

class Run {
public:
    Run(const Arguments& a, Session& s, Console& c) : a_(a), s_(s), c_(c) {}

    int exec() {
        QObject::connect(&s_, &Session::logLine, [this](const QString& line) {
            last_ = line;
            if (!a_.quiet)
                c_.out(line);
            else if (a_.command == Command::ReadByte && line.startsWith(readBytePrefix()))
                c_.out(line);  // the command's answer, not chatter
        });
        QObject::connect(&s_, &Session::receiveError,
                         [this](const QString& m, const QString& detail) { error(m, detail); });
        QObject::connect(&s_, &Session::progressMaxChanged, [this](uint32_t max) { total_ = max; });
        QObject::connect(&s_, &Session::rateChanged, [this](double rate, int left) { showProgress(rate, left); });
        QObject::connect(&s_, &Session::busyChanged, [this](bool busy) {
            if (!busy)
                c_.clearProgress();
        });
        Interrupt interrupt([this] { s_.abortAll(); });
        interrupt_ = &interrupt;

        bool ok = false;
        try {
            ok = operate();
        } catch (const EComPort& e) {
            error(s_.ComPort1->settings().Port + QStringLiteral(": ") + e.message(), e.detail());
        } catch (const EChipflash& e) {
            error(e.message(), e.detail());
        } catch (const std::exception& e) {
            error(QString::fromLocal8Bit(e.what()));
        }
        c_.clearProgress();
        if (interrupt.happened()) {
            error(text("interrupted; the programmer was sent the reset frame"));
            return 1;
        }
        if (ok && !failed_)
            return 0;
        // The session's own last line says why; with --quiet it has not been shown yet.
        if (!failed_ && a_.quiet && !last_.isEmpty())
            c_.err(last_);
        return 1;
    }

private:
    bool operate() {
        if (a_.sizeIndex)
            s_.selectChipSize(*a_.sizeIndex);
        s_.ensureOpen();
        switch (a_.command) {
        case Command::Read:
            return s_.readInFile(a_.file) && s_.awaitStream();
        case Command::ReadBytes:
            return s_.readBytes(a_.file);
        case Command::Write:
            s_.verifyAfterWrite = a_.verify;
            return s_.writeFromFile(a_.file);
        case Command::Verify:
            return s_.verifyFile(a_.file);
        case Command::BlankCheck:
            return s_.blankCheck();
        case Command::Erase:
            s_.eraseChipCommand();
            return reply(kEraseReplyMs, 'O', 'O');
        case Command::EraseSector:
            s_.eraseSectorCommand(a_.address);
            return reply(kReplyMs, 'O', 'O');
        case Command::ReadByte:
            s_.readByteCommand(a_.address, 0);
            return reply(kReplyMs, 'O', 'R');
        case Command::WriteByte:
            s_.writeByteCommand(a_.address, a_.value);
            return reply(kReplyMs, 'O', 'O');
        case Command::SetSize:
            s_.sendChipSize();
            return reply(kReplyMs, 'O', 'O');
        case Command::Send:
            std::copy(a_.frame.begin(), a_.frame.end(), s_.Tx.begin() + 1);
            s_.new_crc_tx();
            s_.sendTxLogged();
            return reply(kReplyMs, 0, 0);
        }
        return false;
    }

    // The device's answer to the frame just sent: first and second byte as given (0: any
    // answer but a rejected check byte).
    bool reply(int ms, uint8_t first, uint8_t second) {
        if (!s_.awaitReply(ms)) {
            if (interrupt_->happened())
                return false;
            if (!s_.ComPort1->connected())
                error(text("%1: the programmer went away").arg(s_.ComPort1->settings().Port));
            else
                error(text("no reply from the programmer within %1 s").arg(ms / 1000));
            return false;
        }
        const bool good = first ? s_.RxCh == first && s_.replySecond() == second : s_.RxCh != 'E';
        if (!good)
            error(text("the programmer answered \"%1\"").arg(replyText(s_.RxCh, s_.replySecond())));
        return good;
    }

    void showProgress(double rate, int left) {
        const uint32_t done = std::min(s_.CountByte, total_);
        const int percent = total_ ? int(uint64_t(done) * 100 / total_) : 0;
        c_.progress(text("%1%  %2/%3 byte  %4").arg(percent, 3).arg(done).arg(total_).arg(rateText(rate, left)));
    }

    // The program's own message first, as the window's error box shows it; what the system
    // said and what to do about it under it.
    void error(const QString& text, const QString& detail = {}) {
        failed_ = true;
        c_.err(QStringLiteral("chipflash-cli: ") + text);
        for (const QString& line : detail.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            c_.err(QStringLiteral("  ") + line);
    }

    const Arguments& a_;
    Session& s_;
    Console& c_;
    QString last_;
    uint32_t total_ = 0;
    bool failed_ = false;
    Interrupt* interrupt_ = nullptr;
};

}  // namespace

int runCommand(const Arguments& args, Session& session, Console& console) {
    return Run(args, session, console).exec();
}
