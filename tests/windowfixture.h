#pragma once

#include "app/bank/bankstatuswindow.h"
#include "app/bank/questioneditorwindow.h"
#include "app/game/gamewindow.h"
#include "scripteddesktop.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>

#include <memory>

// The game window over a private bank, with a scripted desktop that records, in order, what the
// window's controls make the game do. Tests drive it through the controls, as a player would.
class WindowFixture
{
public:
    TestBank bank; // first: the window's question files are the ones in it
    ScriptedDesktop desktop;
    quizora::GameWindow window { desktop, TestBank::files() };

    // Greets a player of this name, which shows the window, and clears the log.
    void startGame(const QString &name = QStringLiteral("Ann"))
    {
        desktop.promptAnswers = { name };
        window.start();
        QVERIFY(window.isVisible());
        desktop.events.clear();
    }
    // Start, with the first question's draw left out of the log.
    void pressStart()
    {
        click(window.startButton());
        QVERIFY(!desktop.ended());
        desktop.events.clear();
    }

    static void click(QWidget *control) { QTest::mouseClick(control, Qt::LeftButton); }

    // Picks a menu entry as the player does: a click on the menu bar, then one on the entry.
    void choose(QAction *entry)
    {
        QVERIFY2(window.isVisible(), "a menu is only clicked on a window that is shown");
        QMenuBar *bar = window.menuBar();
        for (QAction *top : bar->actions()) {
            if (top == entry) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
                return;
            }
            QMenu *menu = top->menu();
            if (!menu || !menu->actions().contains(entry)) continue;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
            QVERIFY(menu->isVisible());
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            QVERIFY(!menu->isVisible());
            return;
        }
        QFAIL("the entry is on no menu of the menu bar");
    }
    QPointer<quizora::BankStatusWindow> openStatusWindow()
    {
        choose(window.statusAction());
        return window.statusWindow();
    }
    QPointer<quizora::QuestionEditorWindow> openEditorWindow()
    {
        choose(window.editorAction());
        return window.editorWindow();
    }

    // Replaces the whole text of a field by typing, as the player does.
    static void retype(QWidget *field, const QString &text)
    {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // Draws that a test does not script come from a fixed sequence, so every run is the same.
    void useFixedDraws()
    {
        auto generator = std::make_shared<QRandomGenerator>(20240611u);
        desktop.fallbackRandom = [generator] { return generator->generateDouble(); };
    }
};

// The controls laid out directly on `parent`: neither the parts Qt builds its widgets of nor an
// overlay that is drawn over the window and lets the mouse through.
inline QWidgetList controlsOf(const QWidget *parent)
{
    QWidgetList controls = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    controls.removeIf([](const QWidget *widget) {
        return widget->objectName().startsWith(QLatin1String("qt_"))
            || widget->testAttribute(Qt::WA_TransparentForMouseEvents);
    });
    return controls;
}
inline QString nameOf(const QWidget *control)
{
    return control->objectName().isEmpty() ? control->accessibleName() : control->objectName();
}
// Every pair of controls of `parent` where one lies over the other, by name, sorted.
// Neighbours laid out to share an edge share a line of pixels; that is no overlap.
inline QStringList overlappingPairs(const QWidget *parent)
{
    const QWidgetList controls = controlsOf(parent);
    QStringList pairs;
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QRect common = controls[i]->geometry() & controls[j]->geometry();
            if (common.width() <= 1 || common.height() <= 1) continue;
            QStringList pair { nameOf(controls[i]), nameOf(controls[j]) };
            pair.sort();
            pairs << pair.join(u'+');
        }
    pairs.sort();
    return pairs;
}
// Whether a control lies wholly inside its parent.
inline bool insideParent(const QWidget *control)
{
    return control->parentWidget()->rect().contains(control->geometry());
}
// Two windows are centred on each other, give or take a window frame.
inline bool centredOn(const QWidget *window, const QWidget *owner)
{
    return (window->geometry().center() - owner->geometry().center()).manhattanLength() <= 6;
}

// No top-level window may outlive the test that made it.
inline bool noWindowsLeft()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return QApplication::topLevelWidgets().isEmpty();
}
