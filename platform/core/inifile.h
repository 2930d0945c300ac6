// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads and writes keys of an ini file the way the Windows profile functions do: every call
// goes to the file itself, nothing is cached, and a write touches only its keys' lines.
// The file is bytes, not text: our values are in code page 1251, and every byte of every other
// line (other sections' text in any encoding, line ends, junk) is written back as it was.
// Several programs may share the file (two windows, a window and chipflash-cli): a write reads,
// changes and replaces the file whole under a lock, so no writer loses another's key, and a
// reader sees one write or the other, never a mix.
#include <utility>

#include <QByteArray>
#include <QList>
#include <QString>

class IniFile {
public:
    // The file as it was at one moment: read once, looked up as often as wanted.
    class Contents {
    public:
        // As IniFile::readString, from what was read.
        QString readString(const QString& section, const QString& key, const QString& def) const;

    private:
        friend class IniFile;
        QByteArray bytes_;
    };

    explicit IniFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }

    // The value of key in section, blanks around it removed; def when the file, the section
    // or the key is missing or the file cannot be read. Of two equally named sections or keys
    // the first is the one read. Something other than a regular file (a folder, a FIFO) counts
    // as no file and is never waited on.
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // The whole file in one read; a file that is missing or cannot be read holds nothing.
    Contents read() const;

    // Replaces the key's value in place (in the first section and key of that name), or adds
    // the key after the last key of its section, or the section at the end; added lines end
    // like the file's first line (LF in a new file). Creates the folder and the file when
    // missing. False when the file cannot be read or written, is not a regular file, or the
    // value holds a line break; the file is then as it was and errorString() says why.
    bool writeString(const QString& section, const QString& key, const QString& value);
    // Every key of the list, in its order, as writeString would write them one after the other,
    // in one replacement of the file: all of them or, on failure, none.
    bool writeStrings(const QString& section, const QList<std::pair<QString, QString>>& values);

    // Why the last writeString() failed.
    const QString& errorString() const { return error_; }

private:
    QString path_;
    QString error_;
};
