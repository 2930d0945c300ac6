// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/files/checkreport.h"

#include <QCoreApplication>

namespace {

// The texts are marked where they are used (QT_TRANSLATE_NOOP), so that lupdate finds them.
QString verifyText(const char* source) { return QCoreApplication::translate("Session", source); }
QString compareText(const char* source) { return QCoreApplication::translate("Compare", source); }

}  // namespace

Outcome checkReport(std::span<const uint8_t> chip, std::span<const uint8_t> file, const CheckSides& sides) {
    const Comparison cmp(chip, file);
    const bool verify = sides.check == CheckSides::Check::Verify;
    const qint64 chipBytes = qint64(chip.size()), fileBytes = qint64(file.size());
    QString line;
    if (const auto first = cmp.firstDifference()) {
        const uint32_t n = cmp.count();
        line = verify ? verifyText(QT_TRANSLATE_NOOP("Session", "Verify FAILED at %1: chip %2, file %3; %4"))
                            .arg(hexAddress(*first), hexByte(chip[*first]), hexByte(file[*first]),
                                 QString::number(n) + QLatin1Char(' ') +
                                     verifyText(n == 1 ? QT_TRANSLATE_NOOP("Session", "byte differs")
                                                       : QT_TRANSLATE_NOOP("Session", "bytes differ")))
                      : compareText(QT_TRANSLATE_NOOP("Compare", "Compare FAILED at %1: %2 %3, %4 %5; %6"))
                            .arg(hexAddress(*first), sides.first, hexByte(chip[*first]), sides.second,
                                 hexByte(file[*first]),
                                 n == 1 ? compareText(QT_TRANSLATE_NOOP("Compare", "1 byte differs")) : compareText(QT_TRANSLATE_NOOP("Compare", "%1 bytes differ")).arg(n));
    }
    // What lies past the chip's end can never be on it; a shorter image leaves the rest of the
    // chip as it is. Two files of other lengths differ.
    const bool sizesDiffer = sides.chipSize ? fileBytes > chipBytes : fileBytes != chipBytes;
    if (sizesDiffer) {
        const QString sizes = verify ? verifyText(QT_TRANSLATE_NOOP("Session", "the file has %1 byte, the chip %2")).arg(fileBytes).arg(chipBytes)
                                     : compareText(QT_TRANSLATE_NOOP("Compare", "%1 has %2, %3 %4"))
                                           .arg(sides.second, byteCount(uint64_t(fileBytes)), sides.first,
                                                byteCount(uint64_t(chipBytes)));
        const QString failed = verify ? verifyText(QT_TRANSLATE_NOOP("Session", "Verify FAILED: %1")) : compareText(QT_TRANSLATE_NOOP("Compare", "Compare FAILED: %1"));
        line = line.isEmpty() ? failed.arg(sizes) : line + QStringLiteral("; ") + sizes;
    }
    Outcome o;
    o.ranges = cmp.ranges();
    o.count = uint32_t(cmp.length());
    if (line.isEmpty()) {
        o.verdict = verify ? verifyText(QT_TRANSLATE_NOOP("Session", "Verify OK %1 byte")).arg(fileBytes) : compareText(QT_TRANSLATE_NOOP("Compare", "Compare OK %1 byte")).arg(cmp.length());
        o.report = QStringList{o.verdict};
        return o;
    }
    o.kind = Outcome::Kind::Mismatch;
    o.verdict = line;
    // The first line as scripts have always read it; where and why under it.
    o.report = QStringList{line} + (sides.chipSize ? cmp.details(*sides.chipSize) : cmp.fileDetails(sides.first, sides.second));
    return o;
}
