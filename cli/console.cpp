// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void Console::put(bool toErr, const QByteArray& bytes) {
    bool& gone = toErr ? errClosed_ : outClosed_;
    if (gone)
        return;
    FILE* f = toErr ? stderr : stdout;
    errno = 0;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    if (std::fflush(f) == 0 && !std::ferror(f))
        return;
    // Nobody reads it any more (or a full disk): the rest would fail the same way.
    gone = true;
    if (!toErr)
        outError_ = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
    if (onClosed_)
        onClosed_();
}

void Console::out(const QString& line) {
    clearProgress();
    put(false, line.toUtf8() + '\n');
}

void Console::err(const QString& line) {
    clearProgress();
    put(true, line.toUtf8() + '\n');
}

void Console::prompt(const QString& question) {
    clearProgress();
    put(true, question.toUtf8());
}

void Console::progress(const QString& text) {
    if (!progress_)
        return;
    // Carriage return, the text, then erase what a longer earlier line left.
    put(true, "\r" + text.toUtf8() + "\x1b[K");
    shown_ = true;
}

void Console::clearProgress() {
    if (!shown_)
        return;
    shown_ = false;
    put(true, "\r\x1b[K");
}
