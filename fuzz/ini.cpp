// comport.ini as the operator may have left it (any bytes), then the program's settings stored
// into it and loaded back: the load gives what was stored, a second store changes nothing,
// every line that is not one of the program's keys is still there, byte for byte and in order,
// and the lines the store adds end the way the file's lines end.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "engine/portsettings.h"
#include "fuzz/check.h"
#include "fuzz/input.h"
#include "platform/core/cp1251.h"
#include "platform/core/errors.h"
#include "platform/core/line.h"
#include "platform/core/tcomport.h"

namespace {

const QByteArray kBom("\xEF\xBB\xBF");
const QString kSection = QStringLiteral("ComPort1");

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

// A line of the file: its text, and its end ("\r\n", "\n", or none on a last line).
struct IniLine {
    QByteArray text, end;
    QByteArray bytes() const { return text + end; }
};

// The lines after the BOM.
QList<IniLine> linesOf(const QByteArray& file) {
    QList<IniLine> lines;
    for (qsizetype pos = file.startsWith(kBom) ? kBom.size() : 0; pos < file.size();) {
        const qsizetype nl = file.indexOf('\n', pos);
        if (nl < 0) {
            lines.append({file.mid(pos), {}});
            break;
        }
        const bool cr = nl > pos && file[nl - 1] == '\r';
        lines.append({file.mid(pos, nl - pos - cr), cr ? "\r\n" : "\n"});
        pos = nl + 1;
    }
    return lines;
}

// The ini grammar as the operator reads the file: "[name]" starts a section, ";" a comment,
// "key=value" is a key; names are text in code page 1251, compared without regard to case.
std::optional<QByteArrayView> sectionName(QByteArrayView line) {
    const QByteArrayView t = line.trimmed();
    if (!t.startsWith('['))
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    return (close < 0 ? t.sliced(1) : t.sliced(1, close - 1)).trimmed();
}

std::optional<QByteArrayView> keyName(QByteArrayView line) {
    if (sectionName(line) || line.trimmed().startsWith(';'))
        return std::nullopt;
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? std::nullopt : std::optional(line.first(eq).trimmed());
}

bool named(QByteArrayView name, const QString& wanted) {
    return cp1251ToString(name).compare(wanted, Qt::CaseInsensitive) == 0;
}

// Which of the program's keys each line holds: in the first ComPort1 section, the first line of
// each key it stores ("" for the section's header, when the store had to add the section).
std::vector<std::optional<QString>> ownedLines(const QList<IniLine>& lines,
                                               const QStringList& keys, bool headerIsOwned) {
    std::vector<std::optional<QString>> owned(lines.size());
    std::set<QString> seen;
    bool inSection = false, sectionDone = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i].text)) {
            sectionDone = sectionDone || inSection;
            inSection = !sectionDone && named(*name, kSection);
            if (inSection && headerIsOwned)
                owned[i] = QString();
            continue;
        }
        const auto key = keyName(lines[i].text);
        if (!inSection || !key)
            continue;
        for (const QString& k : keys)
            if (named(*key, k) && seen.insert(k).second)
                owned[i] = k;
    }
    return owned;
}

bool hasSection(const QList<IniLine>& lines) {
    for (const IniLine& l : lines)
        if (const auto name = sectionName(l.text); name && named(*name, kSection))
            return true;
    return false;
}

std::string showLines(const QList<IniLine>& lines) {
    std::string s;
    for (const IniLine& l : lines)
        s += "  " + fuzz::show(l.bytes()) + "\n";
    return s;
}

// Settings the program can hold: a port name as the file gives it (one line of code page 1251,
// no blanks around it), any listed value, any custom rate, any flow settings.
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

QString iniPath() {
    // A store renames a fresh file over the old one each key; in memory that costs nothing.
    static const QString base = QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/chipflash-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/chipflash-fuzz-XXXXXX");
    static QTemporaryDir dir(base);
    FUZZ_CHECK(dir.isValid());
    return dir.filePath(QStringLiteral("comport.ini"));
}

// The lines that are not the program's, and the line ends of those that are.
void checkLines(const QByteArray& before, const QByteArray& after, const QStringList& keys) {
    const auto shown = [&] {
        return "before " + fuzz::show(before) + "\nafter  " + fuzz::show(after);
    };
    const QList<IniLine> in = linesOf(before), out = linesOf(after);
    const auto ownedIn = ownedLines(in, keys, false);
    const auto ownedOut = ownedLines(out, keys, !hasSection(in));
    // Added lines end like the file's first line; in a file without a line end, with LF, or
    // with CRLF after a last CR (which an LF alone would turn into a CRLF).
    const QByteArray eol = !in.isEmpty() && !in[0].end.isEmpty() ? in[0].end
                           : before.endsWith('\r')               ? QByteArray("\r\n")
                                                                  : QByteArray("\n");

    QList<IniLine> keptIn, keptOut;
    std::map<QString, IniLine> ownIn;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (ownedIn[i])
            ownIn[*ownedIn[i]] = in[i];
        else
            keptIn << in[i];
    }
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (!ownedOut[i]) {
            keptOut << out[i];
            continue;
        }
        // A line that was there keeps its end. One that had none, being the last, may get the
        // file's; and a CR it ended in then stands before that LF, a CRLF whatever the file's.
        const auto was = ownIn.find(*ownedOut[i]);
        const QByteArray& end = out[i].end;
        const IniLine* const old = was == ownIn.end() ? nullptr : &was->second;
        const bool ok = !old ? end == eol
                             : end == old->end ||
                                   (old->end.isEmpty() &&
                                    (end == eol || (old->text.endsWith('\r') && end == "\r\n")));
        FUZZ_CHECK(ok, shown() + "\nline " + fuzz::show(out[i].bytes()));
    }

    // Byte for byte; only a last line without an end may get one, when lines follow it now.
    bool same = keptIn.size() == keptOut.size();
    for (qsizetype i = 0; same && i < keptIn.size(); ++i)
        same = keptOut[i].bytes() == keptIn[i].bytes() ||
               (keptIn[i].end.isEmpty() && keptOut[i].bytes() == keptIn[i].bytes() + eol);
    FUZZ_CHECK(same, shown() + "\nlines not ours before:\n" + showLines(keptIn) +
                         "and after:\n" + showLines(keptOut));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const ComSettings stored = settingsFrom(in);
    const QByteArray before = in.restBytes();
    const QString path = iniPath();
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

    FUZZ_CHECK(after.startsWith(kBom) == before.startsWith(kBom), both());
    QStringList keys = {"Port", "BaudRate", "StopBits", "DataBits", "Parity", "FlowControl"};
    if (stored.BaudRate == TBaudRate::brCustom)
        keys << QStringLiteral("CustomBaudRate");
    checkLines(before, after, keys);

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
    return 0;
}
