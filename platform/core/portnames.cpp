// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/portnames.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSerialPortInfo>

// Lists the serial ports and merges them with the stable by-id links, matching the two by the
// device's file name, such as ttyUSB0.
QStringList availablePortNames() {
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    return names;
}

QStringList portChoices(QStringList systemNames, const QString& byIdDir) {
    std::stable_sort(systemNames.begin(), systemNames.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    if (byIdDir.isEmpty())
        return systemNames;
    // The links by the device they lead to, under the name the system lists it by.
    QMap<QString, QStringList> links;
    // System is needed because links to device nodes are not regular files; it also lets in broken
    // links, whose canonical path is empty and is skipped below.
    const QFileInfoList entries = QDir(byIdDir).entryInfoList(
        QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : entries) {
        const QString target = link.canonicalFilePath();
        if (!target.isEmpty())
            links[QFileInfo(target).fileName()] << link.absoluteFilePath();
    }
    QStringList out;
    // take() removes the links it returns, so those left for the next loop belong to unlisted
    // devices.
    for (const QString& name : std::as_const(systemNames))
        out << name << links.take(QFileInfo(name).fileName());
    for (const QStringList& rest : std::as_const(links))
        out << rest;
    return out;
}
