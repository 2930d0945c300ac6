/*
 * Builds byte arrays from int lists, each value narrowed to one char, and copies a Frame's 12
 * bytes.
 */
#pragma once
// Bytes as tests write them down.
#include <initializer_list>

#include <QByteArray>

#include "engine/frame.h"

inline QByteArray bytes(std::initializer_list<int> list) {
    QByteArray a;
    for (int b : list)
        a.append(char(b));
    return a;
}

inline QByteArray frameBytes(const Frame& f) { return QByteArray(reinterpret_cast<const char*>(f.data()), 12); }
