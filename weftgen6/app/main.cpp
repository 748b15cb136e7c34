/*
 * Runs the Qt event loop between InitInstance and ExitInstance; when InitInstance returns false it
 * exits with 0, skipping both.
 */
#include "QtNotifier.h"
#include "ZaprinApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Weftgen6"));
    InstallQtNotifier();
    CZaprinApp zaprin;
    if (!zaprin.InitInstance(QApplication::arguments()))
        return 0;
    const int code = QApplication::exec();
    zaprin.ExitInstance();
    return code;
}
