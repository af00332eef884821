#include "app/appidentity.h"
#include "app/bank/bankcommands.h"
#include "app/bank/questionbankwindow.h"
#include "app/game/gamewindow.h"
#include "app/game/qtdesktop.h"
#include "core/bank/defaultbank.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QList>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace quizora;

constexpr char NoDisplay[] = "quizora: cannot open a display; the game needs a graphical desktop "
                             "(the commands of quizora --help need none)\n";

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Whether there is a display to open, as far as can be told without opening one: a platform
// that needs none was asked for, or the variables that X11 or Wayland need are set.
bool displayIsThere(const QStringList &arguments)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-platform")
            || arguments[i] == QLatin1String("--platform"))
            platforms = arguments[i + 1];
    }
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platforms.isEmpty()) return x11 || wayland;
    for (const QString &entry : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        if (name == QLatin1String("xcb")                    ? x11
                : name.startsWith(QLatin1String("wayland")) ? wayland
                                                            : true)
            return true;
    }
    return false;
#else
    Q_UNUSED(arguments);
    return true;
#endif
}

// Qt's messages while the application starts, held back: when no display can be opened after
// all, one plain line says so instead of the platform's warnings and an abort.
struct HeldMessage
{
    QtMsgType type;
    QString text;
};
QList<HeldMessage> heldMessages;

void holdStartMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fputs(NoDisplay, stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages.append({ type, message });
}

} // namespace

int main(int argc, char *argv[])
{
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // `manage` opens the question-bank window alone, so it needs the display the others do not.
    const bool manage = first == QLatin1String("manage");
    if (isBankCommand(first)) return runBankCommand(argc, argv);
    if (!manage && !first.isEmpty() && !first.startsWith(u'-')) {
        std::fprintf(stderr, "quizora: unknown command \"%s\"\nSee: quizora --help\n", argv[1]);
        return 2;
    }

    const QStringList arguments = argumentsOf(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quizora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUIZORA_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quizora: up to fourteen multiple-choice questions of rising value, three\n"
                       "lifelines, and one wrong answer ends the game. Without a command it\n"
                       "opens the game window.\n\n")
        + bankCommandsHelp()
        + QStringLiteral("  manage    Opens the Question Bank window alone, to search, edit,\n"
                         "            delete, move, import and export questions.\n"));
    // Qt's own options, such as -platform or -reverse, are single-dash words.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Shows this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption mute(QStringLiteral("mute"),
        QStringLiteral("Starts the game with the sound off (Menu, Sound turns it on)."));
    parser.addOption(mute);
    const QCommandLineOption bank(QStringLiteral("bank"),
        QStringLiteral("With manage: the folder of the category files."), QStringLiteral("FOLDER"));
    parser.addOption(bank);
    parser.addPositionalArgument(QStringLiteral("command"),
        QStringLiteral("check, import, export or manage; see above."), QStringLiteral("[command]"));
    // Qt's options are taken by QApplication below; here only ours count.
    parser.parse(arguments);
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        text.replace(0, text.indexOf(u'\n'),
            QStringLiteral("Usage: quizora [--help] [--version] [--mute] [command [arguments]]\n"));
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("quizora %s\n", QUIZORA_VERSION);
        return 0;
    }

    if (!displayIsThere(arguments)) {
        std::fputs(NoDisplay, stderr);
        return 1;
    }
    const QtMessageHandler showMessage = qInstallMessageHandler(holdStartMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(showMessage);
    for (const HeldMessage &message : std::as_const(heldMessages))
        qt_message_output(message.type, QMessageLogContext(), message.text);
    heldMessages.clear();

    // What QApplication left of the arguments is ours, and none is expected.
    parser.parse(QApplication::arguments());
    const QStringList expected = manage ? QStringList { first } : QStringList();
    if (!parser.unknownOptionNames().isEmpty() || parser.positionalArguments() != expected) {
        const QString wrong = parser.unknownOptionNames().isEmpty()
            ? QStringLiteral("unknown command \"%1\"")
                  .arg(parser.positionalArguments().constFirst())
            : QStringLiteral("unknown option \"%1\"").arg(parser.unknownOptionNames().constFirst());
        std::fprintf(stderr, "quizora: %s\nSee: quizora --help\n", qPrintable(wrong));
        return 2;
    }

    // The desktop matches the windows to the launcher and its icon by the application id.
    QGuiApplication::setDesktopFileName(applicationId());
    QApplication::setWindowIcon(applicationIcon());
    applyGameLook();
    QtDesktop desktop;
    if (manage) {
        const QuestionFiles files = parser.isSet(bank)
            ? QuestionFiles(QDir(parser.value(bank)).absolutePath() + QLatin1Char('/'))
            : QuestionFiles();
        if (!QFileInfo(files.folder()).isDir()) {
            std::fprintf(stderr, "quizora manage: there is no folder %s\n",
                qPrintable(QDir::toNativeSeparators(files.folder())));
            return 2;
        }
        // Deleted by its close box, which ends the program.
        auto *window = new QuestionBankWindow(desktop, files, nullptr);
        window->show();
        runHandler(desktop, [&] { window->load(); });
        return app.exec();
    }
    const QuestionFiles files;
    // A new player gets the shipped questions before the game reads any of them.
    runHandler(desktop, [&] { installDefaultBank(files); });
    GameWindow game(desktop, files);
    if (parser.isSet(mute)) game.setSoundOn(false);
    game.start();
    return app.exec();
}
