#include "bank/defaultbank.h"
#include "ui/fonts.h"
#include "ui/qtplatform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quizora"));
    installFontSubstitutes();

    QtPlatform ui;
    runHandler(ui, [] { InstallDefaultBank(); });
    return 0;
}
