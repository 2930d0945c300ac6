#pragma once
// Reads and writes single keys of an ini file the way the Windows profile functions do: every
// call goes to the file itself, nothing is cached, and a write touches only the one line.
#include <QString>

class IniFile {
public:
    explicit IniFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }

    // The value of key in section, blanks around it removed; def when the file, the section
    // or the key is missing or the file cannot be read.
    QString readString(const QString& section, const QString& key, const QString& def) const;

    // Replaces the key's value in place, or adds the key (after the last key of its section)
    // or the section (at the end). Creates the folder and the file when missing. False when
    // the file cannot be read or written; the file is then as it was.
    bool writeString(const QString& section, const QString& key, const QString& value);

    // Every write is on disk already; kept for callers that flush by habit.
    void updateFile() {}

private:
    QString path_;
};
