// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the command line's output goes: the session's lines on stdout, errors on stderr, and
// on a terminal a progress line on stderr that other output never runs into.
#include <functional>

#include <QString>

class Console {
public:
    // progress: show the progress line (stderr is a terminal and --quiet is not given).
    explicit Console(bool progress) : progress_(progress) {}
    ~Console() { clearProgress(); }

    void out(const QString& line);
    void err(const QString& line);
    // A question on stderr; the answer is typed after it, on the same line.
    void prompt(const QString& question);
    // Replaces the progress line; nothing when progress is off.
    void progress(const QString& text);
    void clearProgress();

    // Called once when stdout or stderr can no longer be written (a pipe whose reader has gone,
    // a terminal hung up); that stream is written no more.
    void setOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }
    bool closed() const { return outClosed_ || errClosed_; }
    // What the system said when stdout could not be written; empty while it can.
    QString outError() const { return outError_; }

private:
    void put(bool toErr, const QByteArray& bytes);

    bool progress_;
    bool shown_ = false;
    bool outClosed_ = false;
    bool errClosed_ = false;
    QString outError_;
    std::function<void()> onClosed_;
};
