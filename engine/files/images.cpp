// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/files/images.h"

#include <cstring>
#include <vector>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "platform/core/printable.h"
#include "platform/core/savefile.h"

namespace {

// Texts a person reads, for translation.
class Images {
    Q_DECLARE_TR_FUNCTIONS(Images)
};

QString hexAddress(qint64 a) {
    return QStringLiteral("0x") + QStringLiteral("%1").arg(a, 6, 16, QLatin1Char('0')).toUpper();
}

// The longest record either format has is 521 characters; anything longer is no record.
constexpr qint64 kMaxLine = 1024;
const QByteArray kBom = "\xEF\xBB\xBF";

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

QByteArray trimmed(const QByteArray& line) {
    qsizetype b = 0, e = line.size();
    while (b < e && isBlank(line[b]))
        ++b;
    while (e > b && isBlank(line[e - 1]))
        --e;
    return line.mid(b, e - b);
}

// Hex pairs from `from` on; false when a character is not a hex digit or one is left over.
bool decodeHex(const QByteArray& line, qsizetype from, std::vector<uint8_t>& out) {
    out.clear();
    if ((line.size() - from) % 2 != 0)
        return false;
    for (qsizetype i = from; i < line.size(); i += 2) {
        const int hi = hexDigit(line[i]), lo = hexDigit(line[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(uint8_t(hi << 4 | lo));
    }
    return true;
}

// The text lines of a device, one at a time, with their numbers; a line too long for any
// record is refused as it is met, so a binary file costs no more than one line's memory.
class Lines {
public:
    explicit Lines(QIODevice& in) : in_(in) {}
    // False at the end. The line comes trimmed of blanks and its line end.
    bool next(QByteArray& line, const QString& notARecord) {
        if (in_.atEnd())
            return false;
        ++number_;
        QByteArray raw = in_.readLine(kMaxLine);
        if (!raw.endsWith('\n') && !in_.atEnd())
            fail(notARecord);
        // An editor may put a byte order mark in front of the first record.
        if (number_ == 1 && raw.startsWith(kBom))
            raw.remove(0, 3);
        line = trimmed(raw);
        return true;
    }
    int number() const { return number_; }
    [[noreturn]] void fail(const QString& reason, qint64 address = -1) const {
        throw EImageError(Images::tr("line %1: %2").arg(QString::number(number_), reason), QString(), number_, address);
    }
    [[noreturn]] void failAfterEnd(const QString& reason) const {
        throw EImageError(Images::tr("line %1: %2").arg(QString::number(number_ + 1), reason), QString(), number_ + 1);
    }

private:
    QIODevice& in_;
    int number_ = 0;
};

// The bytes given so far, the gaps between them 0xFF, never past the chip.
class Builder {
public:
    explicit Builder(uint32_t chipSize) : chipSize_(chipSize) {}
    void put(const Lines& lines, qint64 address, const uint8_t* data, size_t n) {
        if (n == 0)
            return;
        if (address < 0 || address + qint64(n) > qint64(chipSize_))
            lines.fail(Images::tr("the record at %1 lies beyond the chip (%2 bytes)").arg(hexAddress(address)).arg(chipSize_),
                       address);
        const auto end = qsizetype(address + qint64(n));
        if (end > bytes_.size()) {
            const qsizetype old = bytes_.size();
            bytes_.resize(end);
            std::memset(bytes_.data() + old, 0xFF, size_t(end - old));
            given_.resize(size_t(end), false);
        }
        // Two records for one byte leave the image in doubt: which one is meant?
        for (size_t i = 0; i < n; ++i)
            if (given_[size_t(address) + i])
                lines.fail(Images::tr("the record at %1 overlaps an earlier one").arg(hexAddress(address)), address);
        std::memcpy(bytes_.data() + address, data, n);
        std::fill_n(given_.begin() + address, n, true);
    }
    QByteArray take() { return std::move(bytes_); }

private:
    uint32_t chipSize_;
    QByteArray bytes_;
    std::vector<bool> given_;
};

// After the end record only blank lines and a DOS end-of-file byte may follow.
void checkNothingAfterEnd(Lines& lines, const QString& notARecord) {
    QByteArray line;
    while (lines.next(line, notARecord))
        if (!line.isEmpty() && line != "\x1A")
            lines.fail(Images::tr("data after the end record"));
}

}  // namespace

std::optional<ImageFormat> imageFormatByName(const QString& name) {
    if (name == QLatin1String("raw"))
        return ImageFormat::Raw;
    if (name == QLatin1String("ihex"))
        return ImageFormat::IntelHex;
    if (name == QLatin1String("srec"))
        return ImageFormat::SRecord;
    return std::nullopt;
}

QString imageFormatName(ImageFormat format) {
    switch (format) {
    case ImageFormat::Raw:
        return QStringLiteral("raw");
    case ImageFormat::IntelHex:
        return QStringLiteral("ihex");
    case ImageFormat::SRecord:
        return QStringLiteral("srec");
    case ImageFormat::Auto:
        break;
    }
    return QStringLiteral("auto");
}

ImageFormat imageFormatByExtension(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("hex") || ext == QLatin1String("ihx"))
        return ImageFormat::IntelHex;
    for (const char* s : {"s19", "s28", "s37", "srec", "mot"})
        if (ext == QLatin1String(s))
            return ImageFormat::SRecord;
    if (ext == QLatin1String("bin") || ext == QLatin1String("rom"))
        return ImageFormat::Raw;
    return ImageFormat::Auto;
}

ImageFormat imageFormatByContent(const QByteArray& text) {
    // Text lines, every one a record of the same format (the last may be cut off by the head's
    // end), the first of them whole with a sound checksum: no binary image looks like that.
    const QByteArray head = text.startsWith(kBom) ? text.mid(3) : text;
    for (const char c : head)
        if (!(isBlank(c) || (c >= 0x20 && c < 0x7F) || c == 0x1A))
            return ImageFormat::Raw;
    const QList<QByteArray> lines = head.split('\n');
    ImageFormat found = ImageFormat::Raw;
    bool firstChecked = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = trimmed(lines[i]);
        if (line.isEmpty() || line == "\x1A")
            continue;
        ImageFormat kind = ImageFormat::Raw;
        qsizetype digitsFrom = 0;
        if (line[0] == ':') {
            kind = ImageFormat::IntelHex;
            digitsFrom = 1;
        } else if (line[0] == 'S' && line.size() > 1 && line[1] >= '0' && line[1] <= '9') {
            kind = ImageFormat::SRecord;
            digitsFrom = 2;
        }
        if (kind == ImageFormat::Raw || (found != ImageFormat::Raw && kind != found))
            return ImageFormat::Raw;
        found = kind;
        for (qsizetype k = digitsFrom; k < line.size(); ++k)
            if (hexDigit(line[k]) < 0)
                return ImageFormat::Raw;
        if (!firstChecked) {
            // A whole first line: it ends before the head does.
            if (i + 1 == lines.size())
                return ImageFormat::Raw;
            std::vector<uint8_t> b;
            if (!decodeHex(line, digitsFrom, b) || b.empty())
                return ImageFormat::Raw;
            unsigned sum = 0;
            for (const uint8_t v : b)
                sum += v;
            const bool sound = kind == ImageFormat::IntelHex ? b.size() == size_t(b[0]) + 5 && (sum & 0xFF) == 0
                                                             : b.size() == size_t(b[0]) + 1 && (sum & 0xFF) == 0xFF;
            if (!sound)
                return ImageFormat::Raw;
            firstChecked = true;
        }
    }
    return firstChecked ? found : ImageFormat::Raw;
}

QByteArray parseIntelHex(QIODevice& in, uint32_t chipSize) {
    const QString notARecord = Images::tr("not an Intel HEX record");
    Lines lines(in);
    Builder image(chipSize);
    qint64 base = 0;
    QByteArray line;
    std::vector<uint8_t> b;
    while (lines.next(line, notARecord)) {
        if (line.isEmpty())
            continue;
        if (line[0] != ':' || !decodeHex(line, 1, b) || b.size() < 5)
            lines.fail(notARecord);
        if (b.size() != size_t(b[0]) + 5)
            lines.fail(Images::tr("the record's length does not match its byte count"));
        unsigned sum = 0;
        for (const uint8_t v : b)
            sum += v;
        if ((sum & 0xFF) != 0)
            lines.fail(Images::tr("bad checksum"));
        const unsigned count = b[0], offset = unsigned(b[1]) << 8 | b[2], type = b[3];
        const uint8_t* data = b.data() + 4;
        auto needs = [&](unsigned n) {
            if (count != n)
                lines.fail(Images::tr("the record's length does not suit its type"));
        };
        switch (type) {
        case 0x00:
            image.put(lines, base + offset, data, count);
            break;
        case 0x01:
            needs(0);
            checkNothingAfterEnd(lines, notARecord);
            return image.take();
        case 0x02:
            needs(2);
            base = qint64(unsigned(data[0]) << 8 | data[1]) << 4;
            break;
        case 0x04:
            needs(2);
            base = qint64(unsigned(data[0]) << 8 | data[1]) << 16;
            break;
        case 0x03:
        case 0x05:
            // A start address says where a processor begins, nothing a chip holds.
            needs(4);
            break;
        default:
            lines.fail(Images::tr("record type %1 is not supported").arg(type, 2, 16, QLatin1Char('0')));
        }
    }
    // A file cut short loses its end record: what it would have held is not known.
    lines.failAfterEnd(Images::tr("the end record is missing"));
}

QByteArray parseSRecord(QIODevice& in, uint32_t chipSize) {
    const QString notARecord = Images::tr("not an S-record");
    Lines lines(in);
    Builder image(chipSize);
    qint64 dataRecords = 0;
    QByteArray line;
    std::vector<uint8_t> b;
    while (lines.next(line, notARecord)) {
        if (line.isEmpty())
            continue;
        if (line.size() < 2 || line[0] != 'S' || line[1] < '0' || line[1] > '9' || !decodeHex(line, 2, b) ||
            b.size() < 2)
            lines.fail(notARecord);
        if (b.size() != size_t(b[0]) + 1)
            lines.fail(Images::tr("the record's length does not match its byte count"));
        unsigned sum = 0;
        for (const uint8_t v : b)
            sum += v;
        if ((sum & 0xFF) != 0xFF)
            lines.fail(Images::tr("bad checksum"));
        const int type = line[1] - '0';
        // Address width by type: S0/S1/S5/S9 two bytes, S2/S6/S8 three, S3/S7 four.
        static constexpr int kWidth[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
        const int width = kWidth[type];
        if (width == 0)
            lines.fail(Images::tr("record type S%1 is not supported").arg(type));
        const size_t fields = b.size() - 2;  // address and data
        if (fields < size_t(width))
            lines.fail(Images::tr("the record's length does not suit its type"));
        qint64 address = 0;
        for (int i = 0; i < width; ++i)
            address = address << 8 | b[size_t(1 + i)];
        const uint8_t* data = b.data() + 1 + width;
        const size_t n = fields - size_t(width);
        switch (type) {
        case 0:
            break;  // the header: a name, nothing for the chip
        case 1:
        case 2:
        case 3:
            image.put(lines, address, data, n);
            ++dataRecords;
            break;
        case 5:
        case 6:
            if (n != 0)
                lines.fail(Images::tr("the record's length does not suit its type"));
            // The count tells whether records went missing on the way.
            if (address != dataRecords)
                lines.fail(Images::tr("the count record says %1 data records, %2 came before it").arg(address).arg(dataRecords));
            break;
        default:  // 7, 8, 9: the end, with a start address nothing here uses
            if (n != 0)
                lines.fail(Images::tr("the record's length does not suit its type"));
            checkNothingAfterEnd(lines, notARecord);
            return image.take();
        }
    }
    lines.failAfterEnd(Images::tr("the end record is missing"));
}

QByteArray parseIntelHex(const QByteArray& text, uint32_t chipSize) {
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return parseIntelHex(buffer, chipSize);
}

QByteArray parseSRecord(const QByteArray& text, uint32_t chipSize) {
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return parseSRecord(buffer, chipSize);
}

namespace {

void appendHexByte(QByteArray& out, uint8_t v) {
    static const char digits[] = "0123456789ABCDEF";
    out.append(digits[v >> 4]);
    out.append(digits[v & 15]);
}

// One Intel HEX record: the checksum makes all its bytes add up to 0.
void ihexRecord(QByteArray& out, uint8_t type, uint16_t offset, const uint8_t* data, int n) {
    out.append(':');
    unsigned sum = unsigned(n) + (offset >> 8) + (offset & 0xFF) + type;
    appendHexByte(out, uint8_t(n));
    appendHexByte(out, uint8_t(offset >> 8));
    appendHexByte(out, uint8_t(offset));
    appendHexByte(out, type);
    for (int i = 0; i < n; ++i) {
        appendHexByte(out, data[i]);
        sum += data[i];
    }
    appendHexByte(out, uint8_t(-sum));
    out.append('\n');
}

// One S-record: the count covers address, data and checksum; the checksum is the ones'
// complement of their sum.
void srecRecord(QByteArray& out, int type, uint32_t address, int width, const uint8_t* data, int n) {
    out.append('S');
    out.append(char('0' + type));
    const int count = width + n + 1;
    unsigned sum = unsigned(count);
    appendHexByte(out, uint8_t(count));
    for (int i = width - 1; i >= 0; --i) {
        const uint8_t a = uint8_t(address >> (8 * i));
        appendHexByte(out, a);
        sum += a;
    }
    for (int i = 0; i < n; ++i) {
        appendHexByte(out, data[i]);
        sum += data[i];
    }
    appendHexByte(out, uint8_t(~sum));
    out.append('\n');
}

}  // namespace

QByteArray intelHexText(const char* data, qint64 n, int recordBytes) {
    const auto* d = reinterpret_cast<const uint8_t*>(data);
    QByteArray out;
    out.reserve(qsizetype(n / recordBytes + 2) * (11 + 2 * recordBytes + 1) + 16 * (n / 65536 + 1));
    for (qint64 at = 0; at < n;) {
        if (at % 65536 == 0) {
            const uint8_t upper[2] = {uint8_t(at >> 24), uint8_t(at >> 16)};
            ihexRecord(out, 0x04, 0, upper, 2);
        }
        // Records never cross a 64 KiB line: their offset is 16 bits.
        const qint64 segmentEnd = (at / 65536 + 1) * 65536;
        const int k = int(std::min<qint64>({qint64(recordBytes), n - at, segmentEnd - at}));
        ihexRecord(out, 0x00, uint16_t(at), d + at, k);
        at += k;
    }
    ihexRecord(out, 0x01, 0, nullptr, 0);
    return out;
}

QByteArray sRecordText(const char* data, qint64 n, const QByteArray& header, int recordBytes) {
    const auto* d = reinterpret_cast<const uint8_t*>(data);
    const qint64 last = n > 0 ? n - 1 : 0;
    const int type = last <= 0xFFFF ? 1 : last <= 0xFFFFFF ? 2 : 3;
    const int width = type + 1;
    QByteArray out;
    out.reserve(qsizetype(n / recordBytes + 4) * (4 + 2 * (width + recordBytes + 1) + 1));
    srecRecord(out, 0, 0, 2, reinterpret_cast<const uint8_t*>(header.constData()),
               int(std::min<qsizetype>(header.size(), 64)));
    qint64 records = 0;
    for (qint64 at = 0; at < n; at += recordBytes, ++records)
        srecRecord(out, type, uint32_t(at), width, d + at, int(std::min<qint64>(recordBytes, n - at)));
    if (records <= 0xFFFF)
        srecRecord(out, 5, uint32_t(records), 2, nullptr, 0);
    srecRecord(out, 10 - type, 0, width, nullptr, 0);
    return out;
}

Image loadImage(const QString& path, uint32_t chipSize, ImageFormat format) {
    // A name from outside stays on one line of the log or the error box.
    const QString name = printableName(path);
    const QFileInfo info(path);
    if (!info.isFile())
        throw EInOutError(Images::tr("Cannot open %1: %2")
                              .arg(name, !info.exists() ? Images::tr("No such file or directory")
                                         : info.isDir() ? Images::tr("Is a directory")
                                                        : Images::tr("Not a regular file")));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(Images::tr("Cannot open %1: %2").arg(name, file.errorString()));
    const QString nothingSent = Images::tr("Nothing was sent to the programmer.");
    auto readError = [&] {
        return EInOutError(Images::tr("Cannot read %1: %2").arg(name, file.errorString()));
    };

    Image image;
    image.format = format != ImageFormat::Auto ? format : imageFormatByExtension(path);
    // A name that names no format is raw, as a read saved under it is: by content, a dump whose
    // bytes happen to be records would come back as another image. What it looks like is said.
    if (image.format == ImageFormat::Auto)
        image.format = ImageFormat::Raw;
    if (format == ImageFormat::Auto && image.format == ImageFormat::Raw) {
        const QByteArray head = file.peek(4096);
        if (file.error() != QFileDevice::NoError)
            throw readError();
        image.looksLike = imageFormatByContent(head);
    }

    if (image.format == ImageFormat::Raw) {
        // By its size first: a file far larger than any chip is never read.
        const qint64 size = file.size();
        if (size > qint64(chipSize))
            throw EImageError(Images::tr("%1 is larger than the chip: %2 bytes, the chip %3").arg(name, QString::number(size), QString::number(chipSize)),
                              nothingSent);
        image.bytes = file.read(qint64(chipSize) + 1);
        if (file.error() != QFileDevice::NoError)
            throw readError();
        if (image.bytes.size() > qsizetype(chipSize))  // it grew since
            throw EImageError(Images::tr("%1 is larger than the chip: %2 bytes, the chip %3")
                                  .arg(name, QString::number(qMax(file.size(), qint64(image.bytes.size()))),
                                       QString::number(chipSize)),
                              nothingSent);
        if (image.bytes.isEmpty())
            throw EImageError(Images::tr("%1 is empty").arg(name), nothingSent);
        return image;
    }

    try {
        image.bytes = image.format == ImageFormat::IntelHex ? parseIntelHex(file, chipSize) : parseSRecord(file, chipSize);
    } catch (const EImageError& e) {
        throw EImageError(Images::tr("Cannot read %1: %2").arg(name, e.message()), nothingSent, e.line(), e.address());
    }
    if (file.error() != QFileDevice::NoError)
        throw readError();
    if (image.bytes.isEmpty())
        throw EImageError(Images::tr("%1 holds no data record").arg(name), nothingSent);
    return image;
}

QString rawImageNote(const QString& path, const Image& image) {
    if (image.format != ImageFormat::Raw || image.looksLike == ImageFormat::Raw || image.looksLike == ImageFormat::Auto)
        return QString();
    const bool hex = image.looksLike == ImageFormat::IntelHex;
    return Images::tr("%1 looks like %2 text, but by its name it is raw bytes and is taken as such (a %3 name, "
                      "or chipflash-cli --format %4, reads it as %2)")
        .arg(printableName(path), hex ? Images::tr("Intel HEX") : Images::tr("S-record"),
             hex ? QStringLiteral(".hex") : QStringLiteral(".s19"), imageFormatName(image.looksLike));
}

ImageFormat saveFormatFor(const QString& path, ImageFormat format) {
    if (format == ImageFormat::Auto)
        format = imageFormatByExtension(path);
    return format == ImageFormat::Auto ? ImageFormat::Raw : format;
}

void saveImage(const QString& path, const char* data, qint64 n, ImageFormat format) {
    switch (saveFormatFor(path, format)) {
    case ImageFormat::IntelHex: {
        const QByteArray text = intelHexText(data, n);
        saveFileAtomically(path, text.constData(), text.size());
        return;
    }
    case ImageFormat::SRecord: {
        const QByteArray text = sRecordText(data, n, QFile::encodeName(QFileInfo(path).fileName()));
        saveFileAtomically(path, text.constData(), text.size());
        return;
    }
    default:
        saveFileAtomically(path, data, n);
    }
}

QString imageFileFilters() {
    return Images::tr("Chip images (*.bin *.rom *.hex *.ihx *.s19 *.s28 *.s37 *.srec *.mot)") + QStringLiteral(";;") +
           Images::tr("All files (*)");
}
