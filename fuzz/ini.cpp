// SPDX-License-Identifier: GPL-3.0-or-later
// comport.ini as the operator may have left it (any bytes), held against a model of the ini
// rules: reads and writes of single keys, and the program's settings stored and loaded back,
// must give exactly the values and the bytes the model gives. The model is a list of lines
// edited as a person would edit the file, written from the rules and not from the program's
// code, so that a fault in the one is not repeated in the other.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "engine/settings/portsettings.h"
#include "fuzz/check.h"
#include "fuzz/input.h"
#include "platform/core/cp1251.h"
#include "platform/core/errors.h"
#include "platform/core/inifile.h"
#include "platform/core/line.h"
#include "platform/core/tcomport.h"

namespace {

const QByteArray kBom("\xEF\xBB\xBF");
const QString kSection = QStringLiteral("ComPort1");

// ---- the model ----
//
// The file: a UTF-8 byte order mark or none, then lines, each its text and its end ("\r\n",
// "\n", or nothing on a last line without one). The rules:
//  - a line whose first character other than white space is "[" is a section header; its name
//    runs to the first "]" (or to the end), white space around it aside;
//  - a line whose first such character is ";" is a comment;
//  - any other line with a "=" holds a key: its name is what stands before the first "=", its
//    value what follows, white space around each aside;
//  - names are text in code page 1251 and match without regard to case; of two sections or
//    two keys (in one section) that match, the first is the one meant; a section runs to the
//    next header, and keys before the first header belong to none;
//  - a write replaces the value in its line, after the blanks (spaces, tabs) that follow "=",
//    unless the value brings blanks of its own; a key that is not there goes after the last key
//    of its section, or right after the header of a section without keys; a section that is
//    not there goes at the end, with the key;
//  - a line written ends like the file's first line; in a file without a line end, "\n", or
//    "\r\n" after a CR that ends the file; a last line without an end gets that end when a
//    line comes after it;
//  - a value with a line break in it is refused, and the file stays as it was.

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray stripped(const QByteArray& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && isWhite(s[a]))
        ++a;
    while (b > a && isWhite(s[b - 1]))
        --b;
    return s.mid(a, b - a);
}

struct ModelLine {
    QByteArray text, end;
};

enum class Kind { Header, Comment, Key, Other };

struct Reading {
    Kind kind = Kind::Other;
    QByteArray name;
    qsizetype equals = -1;  // a key line's "="
};

Reading readLine(const QByteArray& text) {
    const QByteArray t = stripped(text);
    if (t.startsWith('[')) {
        const QByteArray inside = t.mid(1);
        const qsizetype close = inside.indexOf(']');
        return {Kind::Header, stripped(close < 0 ? inside : inside.left(close)), -1};
    }
    if (t.startsWith(';'))
        return {Kind::Comment, {}, -1};
    const qsizetype eq = text.indexOf('=');
    if (eq < 0)
        return {};
    return {Kind::Key, stripped(text.left(eq)), eq};
}

bool matches(const QByteArray& name, const QString& wanted) {
    return cp1251ToString(name).compare(wanted, Qt::CaseInsensitive) == 0;
}

class Model {
public:
    explicit Model(const QByteArray& file) {
        bom_ = file.startsWith(kBom);
        const QList<QByteArray> pieces = file.mid(bom_ ? kBom.size() : 0).split('\n');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            QByteArray text = pieces[i];
            const bool last = i == pieces.size() - 1;
            if (last) {
                if (!text.isEmpty())
                    lines_.push_back({text, {}});
                break;
            }
            const bool cr = text.endsWith('\r');
            if (cr)
                text.chop(1);
            lines_.push_back({text, cr ? "\r\n" : "\n"});
        }
    }

    QByteArray bytes() const {
        QByteArray b = bom_ ? kBom : QByteArray();
        for (const ModelLine& l : lines_)
            b += l.text + l.end;
        return b;
    }

    std::optional<QString> value(const QString& section, const QString& key) const {
        const auto at = keyLine(section, key);
        if (!at.line)
            return std::nullopt;
        const ModelLine& l = lines_[size_t(*at.line)];
        return cp1251ToString(stripped(l.text.mid(readLine(l.text).equals + 1)));
    }

    // The line edited, then the file read again as it is now: a last line that ended in a CR
    // and got a line end reads as a line ending in CRLF, and a name with a line break in it
    // (nothing stops a caller from writing one) has made two lines of one.
    bool write(const QString& section, const QString& key, const QString& value) {
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
            return false;
        edit(section, key, stringToCp1251(value));
        *this = Model(bytes());
        return true;
    }

    // Every section's name and the names of the keys in it, as the file spells them.
    std::vector<std::pair<QString, QStringList>> names() const {
        std::vector<std::pair<QString, QStringList>> out;
        for (const ModelLine& l : lines_) {
            const Reading r = readLine(l.text);
            if (r.kind == Kind::Header)
                out.push_back({cp1251ToString(r.name), {}});
            else if (r.kind == Kind::Key && !out.empty())
                out.back().second << cp1251ToString(r.name);
        }
        return out;
    }

private:
    void edit(const QString& section, const QString& key, const QByteArray& v) {
        const QByteArray eol = lineEnd();
        const Found at = keyLine(section, key);
        if (at.line) {
            ModelLine& l = lines_[size_t(*at.line)];
            qsizetype keep = readLine(l.text).equals + 1;
            if (v.isEmpty() || !isBlank(v.front()))
                while (keep < l.text.size() && isBlank(l.text[keep]))
                    ++keep;
            l.text = l.text.left(keep) + v;
            return;
        }
        const ModelLine added{stringToCp1251(key) + '=' + v, eol};
        if (at.header) {
            const qsizetype after = at.lastKey ? *at.lastKey : *at.header;
            if (lines_[size_t(after)].end.isEmpty())
                lines_[size_t(after)].end = eol;
            lines_.insert(lines_.begin() + after + 1, added);
            return;
        }
        if (!lines_.empty() && lines_.back().end.isEmpty())
            lines_.back().end = eol;
        lines_.push_back({'[' + stringToCp1251(section) + ']', eol});
        lines_.push_back(added);
    }

    struct Found {
        std::optional<qsizetype> header, lastKey, line;
    };

    Found keyLine(const QString& section, const QString& key) const {
        Found f;
        for (qsizetype i = 0; i < qsizetype(lines_.size()); ++i) {
            const Reading r = readLine(lines_[size_t(i)].text);
            if (r.kind == Kind::Header) {
                if (f.header)
                    break;  // the end of the section
                if (matches(r.name, section))
                    f.header = i;
            } else if (f.header && r.kind == Kind::Key) {
                if (matches(r.name, key)) {
                    f.line = i;
                    break;
                }
                f.lastKey = i;
            }
        }
        return f;
    }

    QByteArray lineEnd() const {
        if (!lines_.empty() && !lines_.front().end.isEmpty())
            return lines_.front().end;
        return !lines_.empty() && lines_.back().text.endsWith('\r') ? QByteArray("\r\n")
                                                                   : QByteArray("\n");
    }

    bool bom_ = false;
    std::vector<ModelLine> lines_;
};

// ---- the program ----

// The settings are only stored and loaded here; the port is never opened.
class ClosedLine final : public Line {
public:
    void open(const ComSettings&) override { throw EComPort(QStringLiteral("not here")); }
    void configure(const ComSettings&) override {}
    void close() override {}
    bool isOpen() const override { return false; }
    qint64 write(const char*, qint64, int) override { return 0; }
    qint64 read(char*, qint64) override { return 0; }
    qint64 bytesWaiting() const override { return 0; }
};

std::unique_ptr<TComPort> newPort() {
    return std::make_unique<TComPort>(std::make_unique<ClosedLine>());
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(bytes) == bytes.size());
}

QString iniPath() {
    // A store renames a fresh file over the old one each key; in memory that costs nothing.
    static const QString base = QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/chipflash-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/chipflash-fuzz-XXXXXX");
    static QTemporaryDir dir(base);
    FUZZ_CHECK(dir.isValid());
    return dir.filePath(QStringLiteral("comport.ini"));
}

// Text the input gives: any bytes of code page 1251, so any name the file can hold.
QString textFrom(fuzz::Input& in, unsigned maxBytes) {
    QByteArray b;
    for (unsigned n = in.pick(maxBytes + 1); n > 0; --n)
        b += char(in.byte());
    return cp1251ToString(b);
}

// Settings the program can hold: a port name as the file gives it (one line of code page 1251,
// no white space around it), any listed value, any custom rate, any flow settings.
ComSettings settingsFrom(fuzz::Input& in) {
    ComSettings s;
    QByteArray port;
    for (unsigned n = in.pick(20); n > 0; --n)
        port += char(in.byte());
    s.Port = cp1251ToString(port.replace('\n', "").replace('\r', "").trimmed());
    s.BaudRate = TBaudRate(in.pick(16));
    s.CustomBaudRate = in.i32();
    s.DataBits = TDataBits(in.pick(4));
    s.StopBits = TStopBits(in.pick(3));
    s.Parity = TParityBits(in.pick(5));
    s.FlowControl.ControlRTS = TRTSFlowControl(in.pick(4));
    s.FlowControl.ControlDTR = TDTRFlowControl(in.pick(3));
    s.FlowControl.OutCTSFlow = in.flag();
    s.FlowControl.OutDSRFlow = in.flag();
    s.FlowControl.XonXoffIn = in.flag();
    s.FlowControl.XonXoffOut = in.flag();
    return s;
}

void apply(TComPort& port, const ComSettings& s) {
    port.setPort(s.Port);
    port.setBaudRate(s.BaudRate);
    port.setCustomBaudRate(s.CustomBaudRate);
    port.setDataBits(s.DataBits);
    port.setStopBits(s.StopBits);
    port.setParity(s.Parity);
    port.setFlowControlSettings(s.FlowControl);
}

// One read or write of a single key, with names the file has, ours, or new ones.
struct Op {
    bool write = false;
    unsigned section = 0, key = 0;
    bool upper = false, lower = false;
    QString newName, value;
};

Op opFrom(fuzz::Input& in) {
    Op op;
    op.write = in.flag();
    op.section = in.byte();
    op.key = in.byte();
    op.upper = in.flag();
    op.lower = in.flag();
    op.newName = textFrom(in, 6);
    op.value = textFrom(in, 8);
    return op;
}

QString cased(QString s, const Op& op) {
    // Upper or lower case only where the code page has the letter both ways.
    const QString to = op.upper ? s.toUpper() : op.lower ? s.toLower() : s;
    return cp1251ToString(stringToCp1251(to)) == to ? to : s;
}

QString pickName(const QStringList& names, unsigned i, const Op& op) {
    return i < unsigned(names.size()) ? cased(names[int(i)], op) : op.newName;
}

const QStringList kKeys = {"Port", "BaudRate", "CustomBaudRate", "StopBits", "DataBits",
                           "Parity", "FlowControl"};

// Single reads and writes, then a read of every key the file holds.
void checkSingleKeys(const QString& path, const QByteArray& before, const std::vector<Op>& ops) {
    writeAll(path, before);
    Model model(before);
    const QString def = QStringLiteral("<none>");
    for (const Op& op : ops) {
        QStringList sections = {kSection}, keys = kKeys;
        for (const auto& [s, k] : model.names()) {
            sections << s;
            keys << k;
        }
        const QString section = pickName(sections, op.section % unsigned(sections.size() + 1), op);
        const QString key = pickName(keys, op.key % unsigned(keys.size() + 1), op);
        const auto shown = [&] {
            return "file " + fuzz::show(before) + "\nsection " + fuzz::show(section) + " key " +
                   fuzz::show(key) + " value " + fuzz::show(op.value);
        };
        if (op.write) {
            const bool ok = IniFile(path).writeString(section, key, op.value);
            FUZZ_CHECK(ok == model.write(section, key, op.value), shown());
            const QByteArray got = readAll(path);
            FUZZ_CHECK(got == model.bytes(),
                       shown() + "\ngot    " + fuzz::show(got) + "\nmodel  " + fuzz::show(model.bytes()));
        } else {
            FUZZ_CHECK(IniFile(path).readString(section, key, def) == model.value(section, key).value_or(def),
                       shown() + "\ngot " + fuzz::show(IniFile(path).readString(section, key, def)));
        }
    }
    const IniFile ini(path);
    int reads = 0;
    for (const auto& [section, keys] : model.names())
        for (const QString& key : keys) {
            if (++reads > 64)
                return;
            FUZZ_CHECK(ini.readString(section, key, def) == model.value(section, key).value_or(def),
                       "file " + fuzz::show(model.bytes()) + "\nsection " + fuzz::show(section) +
                           " key " + fuzz::show(key) + "\ngot " +
                           fuzz::show(ini.readString(section, key, def)));
        }
}

// The settings stored into the file, loaded back, and stored again.
void checkSettings(const QString& path, const QByteArray& before, const ComSettings& stored) {
    writeAll(path, before);

    // Whatever the file holds, loading it is no error for the operator.
    {
        auto port = newPort();
        try {
            loadPortSettings(*port, path);
        } catch (const EIniError&) {
            FUZZ_CHECK(false, "load of " + fuzz::show(before));
        }
    }

    auto port = newPort();
    apply(*port, stored);
    try {
        storePortSettings(*port, path);
    } catch (const EIniError& e) {
        FUZZ_CHECK(false, "store into " + fuzz::show(before) + ": " + fuzz::show(e.detail()));
    }
    const QByteArray after = readAll(path);
    const auto both = [&] {
        return "before " + fuzz::show(before) + "\nafter  " + fuzz::show(after);
    };

    // What the file says of the settings, in the order a person reads them; a custom rate only
    // with the custom rate chosen, so an older one stays as it was.
    Model model(before);
    const auto put = [&](const char* key, const QString& value) {
        FUZZ_CHECK(model.write(kSection, QString::fromLatin1(key), value), both());
    };
    put("Port", stored.Port);
    put("BaudRate", baudRateToStr(stored.BaudRate));
    if (stored.BaudRate == TBaudRate::brCustom)
        put("CustomBaudRate", QString::number(stored.CustomBaudRate));
    put("StopBits", stopBitsToStr(stored.StopBits));
    put("DataBits", dataBitsToStr(stored.DataBits));
    put("Parity", parityToStr(stored.Parity));
    put("FlowControl", flowControlToStr(stored.FlowControl.summary()));
    FUZZ_CHECK(after == model.bytes(), both() + "\nmodel  " + fuzz::show(model.bytes()));

    // Storing the same settings again finds every key in its place.
    storePortSettings(*port, path);
    FUZZ_CHECK(readAll(path) == after, both() + "\nagain  " + fuzz::show(readAll(path)));

    auto loaded = newPort();
    loadPortSettings(*loaded, path);
    const ComSettings& got = loaded->settings();
    const auto detail = [&] {
        return both() + "\nport " + fuzz::show(stored.Port) + " loaded " + fuzz::show(got.Port);
    };
    FUZZ_CHECK(got.Port == stored.Port, detail());
    FUZZ_CHECK(got.BaudRate == stored.BaudRate, detail());
    if (stored.BaudRate == TBaudRate::brCustom)
        FUZZ_CHECK(got.CustomBaudRate == stored.CustomBaudRate, detail());
    FUZZ_CHECK(got.DataBits == stored.DataBits, detail());
    FUZZ_CHECK(got.StopBits == stored.StopBits, detail());
    FUZZ_CHECK(got.Parity == stored.Parity, detail());
    // "Custom" in the file means: leave the four flow settings as the port has them.
    if (stored.FlowControl.summary() == TFlowControl::fcCustom)
        FUZZ_CHECK(got.FlowControl == ComSettings{}.FlowControl, detail());
    else
        FUZZ_CHECK(got.FlowControl.summary() == stored.FlowControl.summary(), detail());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const ComSettings stored = settingsFrom(in);
    std::vector<Op> ops(in.pick(5));
    for (Op& op : ops)
        op = opFrom(in);
    const QByteArray before = in.restBytes();
    const QString path = iniPath();
    checkSingleKeys(path, before, ops);
    checkSettings(path, before, stored);
    return 0;
}
