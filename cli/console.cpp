#include "cli/console.h"

#include <cstdio>

namespace {
void put(FILE* f, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fflush(f);
}
}  // namespace

void Console::out(const QString& line) {
    clearProgress();
    put(stdout, line.toUtf8() + '\n');
}

void Console::err(const QString& line) {
    clearProgress();
    put(stderr, line.toUtf8() + '\n');
}

void Console::progress(const QString& text) {
    if (!progress_)
        return;
    // Carriage return, the text, then erase what a longer earlier line left.
    put(stderr, "\r" + text.toUtf8() + "\x1b[K");
    shown_ = true;
}

void Console::clearProgress() {
    if (!shown_)
        return;
    put(stderr, "\r\x1b[K");
    shown_ = false;
}
