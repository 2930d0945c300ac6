// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/guard.h"

#include <QCoreApplication>

#include "platform/gui/asker.h"
#include "platform/core/errors.h"

void runGuarded(Asker& asker, QWidget* parent, const std::function<void()>& f,
                const std::function<bool()>& quiet) {
    QString message;
    QString detail;
    try {
        f();
        return;
    } catch (const EChipflash& e) {
        message = e.message();
        detail = e.detail();
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        message = QCoreApplication::translate("Errors", "Unknown error");
    }
    // Asked only after f() has failed and unwound; with no quiet given, the box is shown.
    if (quiet && quiet())
        return;
    if (detail.isEmpty())
        asker.error(parent, errorBoxText(message));
    else
        asker.error(parent, errorBoxText(message), detail);
}
