#include "shell/startup/Startup.h"

#include <QApplication>
#include <QLabel>

int runBursalix(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel placeholder(QStringLiteral("Bursalix"));
    placeholder.resize(320, 120);
    placeholder.show();
    return app.exec();
}
