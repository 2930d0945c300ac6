// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A bare pseudo-terminal: the window opens the slave, the test reads and writes the master.
#include <QByteArray>
#include <QString>

class RawPty {
public:
    RawPty();
    ~RawPty();
    QString slavePath() const { return slave_; }
    // Reads what has arrived within timeoutMs, until at least `atLeast` bytes.
    QByteArray read(int atLeast, int timeoutMs = 2000);
    void write(const QByteArray& data);

private:
    int master_ = -1;
    int hold_ = -1;
    QString slave_;
};
