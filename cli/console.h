#pragma once
// Where the command line's output goes: the session's lines on stdout, errors on stderr, and
// on a terminal a progress line on stderr that other output never runs into.
#include <QString>

class Console {
public:
    // progress: show the progress line (stderr is a terminal and --quiet is not given).
    explicit Console(bool progress) : progress_(progress) {}
    ~Console() { clearProgress(); }

    void out(const QString& line);
    void err(const QString& line);
    // Replaces the progress line; nothing when progress is off.
    void progress(const QString& text);
    void clearProgress();

private:
    bool progress_;
    bool shown_ = false;
};
