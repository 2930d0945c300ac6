#include "platform/core/inifile.h"

#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

// The file as lines, with what is needed to write it back the way it was.
struct IniText {
    QStringList lines;
    bool crlf = false;
    bool bom = false;
};

std::optional<IniText> load(const QString& path, bool missingIsEmpty) {
    QFile f(path);
    if (!f.exists())
        return missingIsEmpty ? std::optional<IniText>(IniText{}) : std::nullopt;
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    IniText t;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        t.bom = true;
        bytes.remove(0, 3);
    }
    t.crlf = bytes.contains("\r\n");
    if (bytes.isEmpty())
        return t;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    t.lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString& line : t.lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return t;
}

bool isComment(const QString& trimmed) { return trimmed.startsWith(QLatin1Char(';')); }

// The name of a "[name]" line, or nothing for any other line.
std::optional<QString> sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype end = t.indexOf(QLatin1Char(']'));
    return (end < 0 ? t.mid(1) : t.mid(1, end - 1)).trimmed();
}

// The position of '=' in a key line, or -1 for lines that hold no key.
qsizetype keyEquals(const QString& line) {
    if (isComment(line.trimmed()))
        return -1;
    return line.indexOf(QLatin1Char('='));
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// First line of the section's body and one past its last line; nothing when it is absent.
// Like Windows, the first of two equally named sections is the one used.
std::optional<std::pair<qsizetype, qsizetype>> findSection(const QStringList& lines,
                                                           const QString& section) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (!name || !sameName(*name, section))
            continue;
        qsizetype end = i + 1;
        while (end < lines.size() && !sectionName(lines[end]))
            ++end;
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

}  // namespace

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const auto text = load(path_, false);
    if (!text)
        return def;
    const auto body = findSection(text->lines, section);
    if (!body)
        return def;
    for (qsizetype i = body->first; i < body->second; ++i) {
        const QString& line = text->lines[i];
        const qsizetype eq = keyEquals(line);
        if (eq >= 0 && sameName(line.left(eq).trimmed(), key))
            return line.mid(eq + 1).trimmed();
    }
    return def;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    auto text = load(path_, true);
    if (!text)
        return false;
    QStringList& lines = text->lines;
    const QString newLine = key + QLatin1Char('=') + value;

    if (const auto body = findSection(lines, section)) {
        qsizetype lastKey = body->first - 1;  // the header when the section holds no key yet
        bool replaced = false;
        for (qsizetype i = body->first; i < body->second; ++i) {
            const qsizetype eq = keyEquals(lines[i]);
            if (eq < 0)
                continue;
            if (sameName(lines[i].left(eq).trimmed(), key)) {
                // Keep the key as the file spells it, and the blanks up to the value.
                qsizetype start = eq + 1;
                while (start < lines[i].size() && lines[i][start].isSpace())
                    ++start;
                lines[i] = lines[i].left(start) + value;
                replaced = true;
                break;
            }
            lastKey = i;
        }
        if (!replaced)
            lines.insert(lastKey + 1, newLine);
    } else {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << newLine;
    }

    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    const QString eol = text->crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QByteArray out = text->bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    out += (lines.join(eol) + eol).toUtf8();
    // Written beside the file and renamed over it, so a failed write leaves the old file whole.
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(out) != out.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}
