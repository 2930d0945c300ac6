// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/record.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "chipflash_version.h"
#include "engine/files/checksum.h"

// Turns a finished run into its exit status and its machine-readable line. Record::json() gathers
// the fields into one object and works out the checksums and the differing total on the spot. It
// takes the outcome's name and exit number from the two functions here, so the line and the
// process's exit status agree. It changes nothing in the record.
QString outcomeName(RunOutcome outcome) {
    switch (outcome) {
    case RunOutcome::Ok:
        return QStringLiteral("ok");
    case RunOutcome::NoAnswer:
        return QStringLiteral("no-answer");
    case RunOutcome::BadAnswer:
        return QStringLiteral("bad-answer");
    case RunOutcome::Mismatch:
        return QStringLiteral("mismatch");
    case RunOutcome::File:
        return QStringLiteral("file");
    case RunOutcome::Port:
        return QStringLiteral("port");
    case RunOutcome::Interrupted:
        return QStringLiteral("interrupted");
    case RunOutcome::Declined:
        return QStringLiteral("declined");
    case RunOutcome::Usage:
        return QStringLiteral("usage");
    case RunOutcome::Error:
        break;
    }
    return QStringLiteral("error");
}

int exitStatus(RunOutcome outcome) {
    switch (outcome) {
    case RunOutcome::Ok:
        return 0;
    case RunOutcome::Usage:
        return 2;
    // A kind added without its own case exits 1 here, and outcomeName() calls it "error".
    default:
        return 1;
    }
}

QByteArray Record::json() const {
    // Every field is always there, null where it does not apply, so that a station's table has
    // the same columns for every run.
    auto text = [](const QString& s) { return s.isEmpty() ? QJsonValue() : QJsonValue(s); };
    QJsonObject o;
    o.insert(QStringLiteral("version"), QStringLiteral(CHIPFLASH_VERSION));
    o.insert(QStringLiteral("command"), text(command));
    o.insert(QStringLiteral("port"), text(port));
    // Widened because QJsonValue has no unsigned constructor, and the upper half of uint32_t does
    // not fit an int.
    o.insert(QStringLiteral("chip_size"), chipSize ? QJsonValue(qint64(*chipSize)) : QJsonValue());
    o.insert(QStringLiteral("file"), text(file));
    o.insert(QStringLiteral("format"), text(format));
    o.insert(QStringLiteral("file2"), text(file2));
    o.insert(QStringLiteral("format2"), text(format2));
    o.insert(QStringLiteral("address"), address ? QJsonValue(*address) : QJsonValue());
    // The test is whether a value is held, not what it is: byte 0 is written as 0, not null.
    o.insert(QStringLiteral("value"), value ? QJsonValue(*value) : QJsonValue());
    o.insert(QStringLiteral("reply"), reply ? QJsonValue(QString::fromLatin1(reply->toHex())) : QJsonValue());
    o.insert(QStringLiteral("bytes"), bytes);
    // Both start as JSON null and stay so when the record holds no image.
    QJsonValue crc, sha;
    if (image) {
        const auto* data = reinterpret_cast<const uint8_t*>(image->constData());
        // Padded to eight lower-case hex digits: 0x1a2b becomes "00001a2b".
        crc = QStringLiteral("%1").arg(crc32(data, size_t(image->size())), 8, 16, QLatin1Char('0'));
        sha = QString::fromLatin1(QCryptographicHash::hash(*image, QCryptographicHash::Sha256).toHex());
    }
    o.insert(QStringLiteral("crc32"), crc);
    o.insert(QStringLiteral("sha256"), sha);
    o.insert(QStringLiteral("outcome"), outcomeName(outcome));
    o.insert(QStringLiteral("exit"), exitStatus(outcome));
    // Not passed through text(), so an empty message is written as "" and not null.
    o.insert(QStringLiteral("message"), message);
    QJsonValue differing, rangeList;
    // An empty list still enters here and gives [] and 0, which tells a check that matched from
    // one that compared nothing.
    if (ranges) {
        QJsonArray list;
        qint64 count = 0;
        for (const DiffRange& r : *ranges) {
            list.append(QJsonObject{{QStringLiteral("start"), qint64(r.start)},
                                    {QStringLiteral("end"), qint64(r.end)},
                                    {QStringLiteral("count"), qint64(r.count)}});
            count += r.count;
        }
        rangeList = list;
        differing = count;
    }
    o.insert(QStringLiteral("ranges"), rangeList);
    o.insert(QStringLiteral("differing"), differing);
    // Milliseconds are what a run's time is known to.
    o.insert(QStringLiteral("seconds"), double(qRound64(seconds * 1000)) / 1000);
    // QJsonObject keeps its keys sorted, so the line's order is alphabetical, not that of the
    // inserts.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
