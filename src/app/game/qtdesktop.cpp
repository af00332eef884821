#include "app/game/qtdesktop.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QInputDialog>
#include <QMessageBox>
#include <QSoundEffect>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <tuple>

namespace quizora {

namespace {

    const QString ProgramTitle = QStringLiteral("Quizora");

    // Swallows the user's mouse and keyboard input while a pause runs, so that nothing clicked
    // during a reveal acts afterwards. A close box clicked meanwhile is refused too: the window
    // stays as unresponsive as a busy one, and no closing handler can run in the middle of the
    // handler that paused.
    class InputBlocker : public QObject
    {
    public:
        bool eventFilter(QObject *, QEvent *event) override
        {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
                return true;
            case QEvent::Close:
                if (!event->spontaneous()) return false;
                event->ignore();
                return true;
            default:
                return false;
            }
        }
    };

    QWidget *boxParent()
    {
        return QApplication::activeWindow();
    }

    int showBox(const QString &text, const QString &title, QMessageBox::StandardButtons buttons)
    {
        QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? ProgramTitle : title,
            QtDesktop::displayText(text), buttons, boxParent());
        box.setTextFormat(Qt::PlainText);
        return box.exec();
    }

    [[noreturn]] void endNow(int status)
    {
        std::fflush(nullptr);
        // No window's closing handler may run, so the process ends without unwinding Qt.
        std::_Exit(status);
    }

} // namespace

QtDesktop::QtDesktop(std::chrono::milliseconds reveal)
    : m_reveal(reveal)
{
    // Loading is asynchronous: start it now so that each cue is ready the moment it is wanted.
    static const char *const files[]
        = { "start-fanfare", "milestone", "closing-theme", "reveal-blip" };
    static_assert(std::size(files) == std::tuple_size_v<decltype(m_sounds)>);
    for (int i = 0; i < int(m_sounds.size()); ++i) {
        m_sounds[i] = new QSoundEffect(this);
        m_sounds[i]->setSource(
            QUrl(QStringLiteral("qrc:/sounds/%1.wav").arg(QLatin1String(files[i]))));
    }
}

QtDesktop::~QtDesktop() = default;

QString QtDesktop::displayText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void QtDesktop::message(const QString &text, const QString &title)
{
    showBox(text, title, QMessageBox::Ok);
}

bool QtDesktop::askYesNo(const QString &text, const QString &title)
{
    return showBox(text, title, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString QtDesktop::prompt(const QString &prompt, const QString &title)
{
    QInputDialog dialog(boxParent());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

void QtDesktop::play(Cue cue)
{
    QSoundEffect *effect = m_sounds[static_cast<int>(cue)];
    effect->stop();
    effect->play();
}

void QtDesktop::stop(Cue cue)
{
    m_sounds[static_cast<int>(cue)]->stop();
}

void QtDesktop::pause(Pause pause)
{
    const auto length = pause == Pause::Start ? m_reveal * 7 / 3 : m_reveal;
    if (length.count() <= 0) return;
    InputBlocker blocker;
    qApp->installEventFilter(&blocker);
    // Waiting in an event loop keeps the CPU idle and lets the sounds play on.
    QEventLoop loop;
    QTimer::singleShot(length, &loop, &QEventLoop::quit);
    loop.exec();
    qApp->removeEventFilter(&blocker);
}

void QtDesktop::seedRandom()
{
    // Seconds since midnight with their fraction, as milliseconds.
    m_generator.seed(static_cast<std::uint64_t>(QTime::currentTime().msecsSinceStartOfDay()));
}

double QtDesktop::random()
{
    // 53 random bits scaled into [0, 1): never 1.0 itself.
    return static_cast<double>(m_generator() >> 11) * 0x1.0p-53;
}

void QtDesktop::endProgram()
{
    endNow(EXIT_SUCCESS);
}

void QtDesktop::reportError(const QString &what)
{
    QMessageBox box(
        QMessageBox::Critical, ProgramTitle, displayText(what), QMessageBox::Ok, boxParent());
    box.setTextFormat(Qt::PlainText);
    box.exec();
    endNow(EXIT_FAILURE);
}

} // namespace quizora
