// chipflash: the main window and the traffic log window, on the port from comport.ini.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include "bios/form1.h"
#include "log/tformlog.h"
#include "platform/gui/asker.h"
#include "platform/core/serialline.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("chipflash"));
    const QString configDir =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("chipflash"));
    QtAsker asker;
    TForm1 form1(std::make_unique<SerialLine>(), asker, configDir);
    TFormLog formLog;
    form1.setFormLog(&formLog);
    form1.show();
    return app.exec();
}
