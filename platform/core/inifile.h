#pragma once
// Reads and writes single keys of an ini file the way the Windows profile functions do: every
// call goes to the file itself, nothing is cached, and a write touches only the one line.
// The file is bytes, not text: our values are in code page 1251, and every byte of every other
// line (other sections' text in any encoding, line ends, junk) is written back as it was.
#include <QString>

class IniFile {
public:
    explicit IniFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }

    // The value of key in section, blanks around it removed; def when the file, the section
    // or the key is missing or the file cannot be read. Of two equally named sections or keys
    // the first is the one read. Something other than a regular file (a folder, a FIFO) counts
    // as no file and is never waited on.
    QString readString(const QString& section, const QString& key, const QString& def) const;

    // Replaces the key's value in place (in the first section and key of that name), or adds
    // the key after the last key of its section, or the section at the end; added lines end
    // like the file's first line (LF in a new file). Creates the folder and the file when
    // missing. False when the file cannot be read or written, is not a regular file, or the
    // value holds a line break; the file is then as it was and errorString() says why.
    bool writeString(const QString& section, const QString& key, const QString& value);

    // Why the last writeString() failed.
    const QString& errorString() const { return error_; }

    // Every write is on disk already; kept for callers that flush by habit.
    void updateFile() {}

private:
    QString path_;
    QString error_;
};
