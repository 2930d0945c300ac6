// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names from outside (files, ports) inside one line of text: a control character would break
// the line or end it, so it is shown as its picture, as the log shows such bytes ("␊" for LF).
#include <QString>

QString printableName(const QString& name);
