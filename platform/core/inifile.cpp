// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/inifile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/core/cp1251.h"

namespace {

enum class Read { Ok, Missing, NotRegular, Failed };

QString systemText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// The whole file. Only a regular file is opened at all: opening a FIFO for reading waits for
// a writer, and opening a device may have side effects. O_NONBLOCK covers the file being
// swapped for a FIFO between the look and the open.
Read readFile(const QString& path, QByteArray& bytes, QString& why) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        why = systemText(errno);
        return errno == ENOENT || errno == ENOTDIR ? Read::Missing : Read::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        why = QCoreApplication::translate("Errors", "not a regular file");
        return Read::NotRegular;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = systemText(errno);
        return errno == ENOENT ? Read::Missing : Read::Failed;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = QCoreApplication::translate("Errors", "not a regular file");
        return Read::NotRegular;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        why = f.errorString();
        return Read::Failed;
    }
    bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        why = f.errorString();
        return Read::Failed;
    }
    return Read::Ok;
}

// One line of the file: its text is [begin, end), its line end [end, next) ("\r\n", "\n", or
// nothing on a last line without one).
struct Line {
    qsizetype begin = 0, end = 0, next = 0;
    bool hasEnd() const { return next > end; }
};

Line lineAt(const QByteArray& b, qsizetype pos) {
    const qsizetype nl = b.indexOf('\n', pos);
    if (nl < 0)
        return {pos, b.size(), b.size()};
    const qsizetype end = nl > pos && b[nl - 1] == '\r' ? nl - 1 : nl;
    return {pos, end, nl + 1};
}

QByteArrayView text(const QByteArray& b, const Line& l) {
    return QByteArrayView(b.constData() + l.begin, l.end - l.begin);
}

// The first line starts after a UTF-8 byte order mark, which stays in the file untouched.
qsizetype firstLine(const QByteArray& b) { return b.startsWith("\xEF\xBB\xBF") ? 3 : 0; }

// Names compare as the Windows functions compare them: as text, without regard to case.
// One byte a character, so a name of another length never needs decoding.
bool sameName(QByteArrayView name, const QByteArray& wanted, const QString& wantedText) {
    return name.size() == wanted.size() &&
           (name == QByteArrayView(wanted) ||
            cp1251ToString(name).compare(wantedText, Qt::CaseInsensitive) == 0);
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<QByteArrayView> sectionName(QByteArrayView line) {
    const QByteArrayView t = line.trimmed();
    if (!t.startsWith('['))
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    return (close < 0 ? t.sliced(1) : t.sliced(1, close - 1)).trimmed();
}

// The offset of '=' in a key line, or -1 for lines that hold no key.
qsizetype keyEquals(QByteArrayView line) {
    if (line.trimmed().startsWith(';'))
        return -1;
    return line.indexOf('=');
}

// Where a section and a key are in the file.
struct Place {
    std::optional<Line> header;    // the section's header line
    std::optional<Line> lastKey;   // its last key line, when it has one
    std::optional<Line> key;       // the line of the key looked for
    qsizetype keyEquals = -1;      // offset of its '=' within the line
};

Place find(const QByteArray& b, const QString& section, const QString& key) {
    const QByteArray sectionBytes = stringToCp1251(section);
    const QByteArray keyBytes = stringToCp1251(key);
    Place p;
    qsizetype pos = firstLine(b);
    // Like Windows, the first of two equally named sections is the one used.
    while (pos < b.size() && !p.header) {
        const Line l = lineAt(b, pos);
        pos = l.next;
        const auto name = sectionName(text(b, l));
        if (name && sameName(*name, sectionBytes, section))
            p.header = l;
    }
    while (p.header && pos < b.size()) {
        const Line l = lineAt(b, pos);
        pos = l.next;
        const QByteArrayView t = text(b, l);
        if (sectionName(t))
            break;
        const qsizetype eq = keyEquals(t);
        if (eq < 0)
            continue;
        if (sameName(t.first(eq).trimmed(), keyBytes, key)) {
            p.key = l;
            p.keyEquals = eq;
            break;
        }
        p.lastKey = l;
    }
    return p;
}

// Lines this program adds end the way the file's first line ends. A file without one gets LF,
// or CRLF when its last byte is a CR: an LF right after that CR would make the first line end
// in CRLF, and the next write would follow that instead.
QByteArray lineEnd(const QByteArray& b) {
    const Line l = lineAt(b, firstLine(b));
    if (l.hasEnd())
        return b.mid(l.end, l.next - l.end);
    return b.endsWith('\r') ? QByteArray("\r\n") : QByteArray("\n");
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Puts one key's value into the file's bytes as the Windows functions would.
void setValue(QByteArray& bytes, const QString& section, const QString& key, const QString& value) {
    const QByteArray eol = lineEnd(bytes);
    const QByteArray encoded = stringToCp1251(value);
    const Place p = find(bytes, section, key);
    if (p.key) {
        // Keep the key as the file spells it, and the blanks up to the value; a value that
        // starts with a blank brings its own, so a second write gives the same line.
        qsizetype start = p.key->begin + p.keyEquals + 1;
        if (encoded.isEmpty() || !isBlank(encoded.front()))
            while (start < p.key->end && isBlank(bytes[start]))
                ++start;
        bytes.replace(start, p.key->end - start, encoded);
        return;
    }
    const QByteArray keyLine = stringToCp1251(key) + '=' + encoded + eol;
    const std::optional<Line> after = p.lastKey ? p.lastKey : p.header;
    if (after) {
        qsizetype at = after->next;
        if (!after->hasEnd()) {
            bytes.insert(at, eol);
            at += eol.size();
        }
        bytes.insert(at, keyLine);
    } else {
        // A last line without its end gets one; a BOM alone is no line.
        if (bytes.size() > firstLine(bytes) && !bytes.endsWith('\n'))
            bytes += eol;
        bytes += '[' + stringToCp1251(section) + ']' + eol + keyLine;
    }
}

// The writers' lock: a file of its own beside the settings, because the settings file itself
// is replaced by every write and a lock on it would go with the old one. The kernel lets go
// of it when its holder ends, however it ends.
class FileLock {
public:
    static constexpr int kLockWaitMs = 1000;

    explicit FileLock(const QString& path) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd_ < 0) {
            why_ = systemText(errno);
            return;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            why_ = QCoreApplication::translate("Errors", "the lock file is not a regular file");
            return;
        }
        // A store is a read and a write of a small file: another one is done in milliseconds.
        // A holder that keeps the lock longer (a hung program, someone's flock(1)) is
        // not waited out: the window would freeze for as long as it holds it.
        const QDeadlineTimer bound(kLockWaitMs);
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                why_ = systemText(errno);
                return;
            }
            if (bound.hasExpired()) {
                why_ = QCoreApplication::translate("Errors", "another program has held %1 for more than %2 s; nothing was stored")
                           .arg(QFileInfo(path).fileName())
                           .arg(kLockWaitMs / 1000);
                return;
            }
            const timespec pause{0, 5'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }
    ~FileLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return held_; }
    QString errorString() const { return why_; }

private:
    int fd_ = -1;
    bool held_ = false;
    QString why_;
};

}  // namespace

QString IniFile::Contents::readString(const QString& section, const QString& key,
                                     const QString& def) const {
    const Place p = find(bytes_, section, key);
    if (!p.key)
        return def;
    const QByteArrayView t = text(bytes_, *p.key);
    return cp1251ToString(t.sliced(p.keyEquals + 1).trimmed());
}

IniFile::Contents IniFile::read() const {
    // One read of a file that is only ever replaced whole: one write's keys, all of them.
    Contents c;
    QString why;
    if (::readFile(path_, c.bytes_, why) != Read::Ok)
        c.bytes_.clear();
    return c;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    return read().readString(section, key, def);
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    return writeStrings(section, {{key, value}});
}

bool IniFile::writeStrings(const QString& section, const QList<std::pair<QString, QString>>& values) {
    error_.clear();
    const auto fail = [this](const QString& why) {
        error_ = why;
        return false;
    };
    for (const auto& kv : values)
        if (kv.second.contains(QLatin1Char('\n')) || kv.second.contains(QLatin1Char('\r')))
            return fail(QCoreApplication::translate("Errors", "a value with a line break cannot be stored"));

    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QCoreApplication::translate("Errors", "cannot create the folder %1").arg(info.absolutePath()));
    const FileLock lock(path_ + QStringLiteral(".lock"));
    if (!lock.held())
        return fail(lock.errorString());

    QByteArray bytes;
    QString why;
    switch (readFile(path_, bytes, why)) {
    case Read::Ok:
    case Read::Missing:
        break;
    case Read::NotRegular:
    case Read::Failed:
        return fail(why);
    }
    for (const auto& [key, value] : values)
        setValue(bytes, section, key, value);

    // Written beside the file and renamed over it, so a failed write leaves the old file whole
    // and a reader never sees half of it.
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly))
        return fail(f.errorString());
    if (f.write(bytes) != bytes.size()) {
        const QString e = f.errorString();
        f.cancelWriting();
        return fail(e);
    }
    if (!f.commit())
        return fail(f.errorString());
    return true;
}
