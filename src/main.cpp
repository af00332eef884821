#include "bank/defaultbank.h"
#include "game/form1.h"
#include "ui/fonts.h"
#include "ui/qtplatform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quizora"));
    // One style everywhere, and one that draws buttons in the colours the game gives them.
    QApplication::setStyle(QStringLiteral("Fusion"));
    installFontSubstitutes();

    QtPlatform ui;
    // A new player gets the shipped questions before the game reads any of them.
    runHandler(ui, [] { InstallDefaultBank(); });
    Form1 game(ui);
    game.start();
    return app.exec();
}
