#pragma once
// Saving a whole file so that it is complete or not there at all.
#include <QString>
#include <QtGlobal>

// Writes n bytes to a temporary file beside path and renames it over path once all of it is
// on disk; an earlier file of that name survives any failure. Throws EInOutError
// ("Cannot save <path>: <the system's reason>").
void saveFileAtomically(const QString& path, const char* data, qint64 n);
