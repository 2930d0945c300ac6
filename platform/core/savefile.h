// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving a whole file so that it is complete or not there at all.
#include <QString>
#include <QtGlobal>

// Whether path can be saved, asked before the work that produces its content: the folder
// exists and takes the temporary file beside path (a name too long for it included), and an
// existing file of that name is a regular file the user may write. A file that nobody may
// write is kept for root too: its missing write bits are how an operator guards a dump.
// Throws EInOutError ("Cannot save <path>: <the system's reason>").
void checkSaveTarget(const QString& path);

// Writes n bytes to a temporary file beside path and renames it over path once all of it is
// on disk; an earlier file of that name survives any failure, and no temporary file is left.
// A symbolic link (a chain of them) is followed: the file it names is saved, beside which the
// temporary file is made, and the link stays as it was; both functions check that file.
// The new file takes the old one's owner and permission bits, never its set-user-ID,
// set-group-ID or sticky bit. Throws EInOutError as checkSaveTarget does.
void saveFileAtomically(const QString& path, const char* data, qint64 n);
