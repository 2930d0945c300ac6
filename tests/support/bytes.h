// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bytes as tests write them down.
#include <initializer_list>
#include <random>

#include <QByteArray>

#include "engine/core/frame.h"

inline QByteArray bytes(std::initializer_list<int> list) {
    QByteArray a;
    for (int b : list)
        a.append(char(b));
    return a;
}

inline QByteArray frameBytes(const Frame& f) { return QByteArray(reinterpret_cast<const char*>(f.data()), 12); }

// The same n bytes for the same seed, on every machine.
inline QByteArray randomBytes(int n, unsigned seed) {
    std::mt19937 gen(seed);
    QByteArray a(n, 0);
    for (char& c : a)
        c = char(gen() & 0xFF);
    return a;
}
