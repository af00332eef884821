/*
 * Checks how the game, status and editor windows look under a light and a dark colour scheme, and
 * how they scale to fit the screen. Each test gets a fresh WindowFixture from init(), and
 * cleanup() destroys it and restores the style's palette. The contrast helpers turn a grabbed
 * picture into a ratio between a control's text and its box. fitScale is tested as a plain
 * function over data rows. The other tests use relayout, setZoom, layoutScale, toPixels and
 * twipsToPixels to check that every control's geometry and font follow one shared scale, and that
 * scale 1 brings the exact original layout back.
 */
#include "app/game/audiencepanel.h"
#include "app/game/optionbutton.h"
#include "app/screenfit.h"
#include "app/twips.h"
#include "windowfixture.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QtTest>

#include <cmath>
#include <memory>

using quizora::Lifeline;
using quizora::TwipRect;

// QTest data columns and QFETCH need these types registered as metatypes, or the fitScale and
// windowsFitTheScreen rows would not compile.
Q_DECLARE_METATYPE(QMargins)
Q_DECLARE_METATYPE(quizora::TwipRect)

// How the windows look whatever the desktop: text readable on every colour the windows fix, under
// a light and a dark colour scheme, and windows scaled down, fonts and layout together, to fit a
// screen too small for them. Run at 100 % and, by a second test entry, at 200 % scaling.
class TestAppearance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textContrastsWithItsBox_data();
    void textContrastsWithItsBox();
    void fitScale_data();
    void fitScale();
    void relayoutScalesTogetherAndBack();
    void windowsFitTheScreen_data();
    void windowsFitTheScreen();
    void answerCirclesAreWhole_data();
    void answerCirclesAreWhole();
    void zoomKeys();

private:
    // Rebuilt for every test function and data row by init(), and released in cleanup() before the
    // palette is reset.
    std::unique_ptr<WindowFixture> f;
};

namespace {

// A dark colour scheme of the kind desktops offer: light text on dark grey.
QPalette darkPalette()
{
    // Starts from the default palette, so any role not set below keeps the default colour.
    QPalette dark;
    const QColor window(0x35, 0x35, 0x35), base(0x23, 0x23, 0x23), text(0xf0, 0xf0, 0xf0);
    for (const auto role : { QPalette::Window, QPalette::Button })
        dark.setColor(role, window);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
             QPalette::BrightText, QPalette::HighlightedText })
        dark.setColor(role, text);
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return dark;
}

// Linearises each sRGB channel, then weights green most and blue least, so white gives 1 and black
// gives 0.
double luminance(QColor colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
        + 0.0722 * linear(colour.blueF());
}

// The order of arguments does not matter, and the result runs from 1 for equal colours up to 21
// for black on white, since (1 + 0.05) / (0 + 0.05) = 21.
double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a control's text with its box, in a picture of the window: the box is the
// commonest colour inside the control's frame, the text the pixel that stands out most from it.
double textContrast(const QImage &picture, const QWidget *control)
{
    // A picture grabbed on a 2× screen has twice as many pixels as logical units, so the logical
    // area must be scaled before it is read.
    const qreal dpr = picture.devicePixelRatio();
    // The control's rectangle in its window's coordinates, shrunk by 3 on each side so frame and
    // border pixels stay out of the count. The picture must therefore be of the control's own
    // window.
    const QRect area = QRect(control->mapTo(control->window(), QPoint()), control->size())
                           .adjusted(3, 3, -3, -3);
    // At a ratio of 2, a logical area at 10,10 of size 50×20 becomes pixels 20,20 of size 100×40.
    const QRect pixels(area.topLeft() * dpr, area.size() * dpr);
    QHash<QRgb, int> counts;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            ++counts[picture.pixel(x, y)];
    // The box colour is the most frequent pixel, and a tie keeps whichever colour the hash yields
    // first.
    QRgb box = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), box = it.key();
    // Starting at 1 means a single-coloured control, with no text drawn, yields 1 and fails the
    // 4.5 check. Taking the maximum picks solid text over its lighter antialiased edge pixels.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(QColor(it.key()), QColor(box)));
    return best;
}

} // namespace

void TestAppearance::initTestCase()
{
    // Fusion draws the same on every desktop, so the measured colours do not depend on the host's
    // style.
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void TestAppearance::init()
{
    f = std::make_unique<WindowFixture>();
}

void TestAppearance::cleanup()
{
    // The fixture is released first, so its windows are gone before the check below. Resetting the
    // palette undoes the dark scheme for the next row.
    f.reset();
    QApplication::setPalette(QApplication::style()->standardPalette());
    QVERIFY(noWindowsLeft());
}

void TestAppearance::textContrastsWithItsBox_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("what");

    // Twelve rows: six controls under each of the two schemes.
    for (const bool dark : { false, true }) {
        const char *scheme = dark ? "dark" : "light";
        for (const char *what : { "Start", "answer box", "confirmed answer box", "Final Answer",
                 "audience votes", "editor's answer letter" })
            QTest::addRow("%s: %s", scheme, what) << dark << QString::fromLatin1(what);
    }
}

// Text stands out from its box by at least 4.5 : 1 wherever the windows fix a colour, under
// either colour scheme.
void TestAppearance::textContrastsWithItsBox()
{
    QFETCH(bool, dark);
    QFETCH(QString, what);

    // The palette is set before the fixture is rebuilt. The fixture from init() was built under
    // the old palette, so it would not show the dark scheme.
    if (dark) QApplication::setPalette(darkPalette());
    f.reset();
    f = std::make_unique<WindowFixture>();
    // One record per category with key 1, so answer 1 is the one that brings the "Correct" message
    // below.
    f->bank.fillAll(1, 1);
    f->useFixedDraws();
    f->startGame();
    auto &window = f->window;

    // Stays null except in the editor and confirmed-answer cases; otherwise the main window is
    // grabbed further down.
    QImage picture;
    const QWidget *control = nullptr;
    if (what == QLatin1String("Start")) {
        control = window.startButton();
    } else if (what == QLatin1String("editor's answer letter")) {
        const QPointer<quizora::QuestionEditorWindow> editor = f->openEditorWindow();
        QVERIFY(editor);
        control = editor->findChild<QLineEdit *>(QStringLiteral("answerLetterA"));
        // The editor is grabbed here because the letter field lies in the editor window, which
        // textContrast maps against.
        picture = editor->grab().toImage();
    } else {
        f->pressStart();
        control = window.answerField(1);
        if (what == QLatin1String("Final Answer")) {
            f->click(window.answerButton(1));
            control = window.finalAnswerButton();
            QVERIFY(control->isEnabled());
        } else if (what == QLatin1String("confirmed answer box")) {
            f->click(window.answerButton(1));
            // The box stays orange while "Correct" is shown, until the next draw.
            f->desktop.onEvent = [&](const QString &event) {
                if (event == QLatin1String("message: Correct")) picture = window.grab().toImage();
            };
            f->click(window.finalAnswerButton());
            QVERIFY(!picture.isNull());
            const QPoint inside = control->mapTo(&window, QPoint(4, 4));
            // Checks that the grab really shows the confirmed orange at a point just inside the
            // box before contrast is measured on it.
            QCOMPARE(picture.pixelColor(inside * picture.devicePixelRatio()), QColor(255, 128, 0));
        } else if (what == QLatin1String("audience votes")) {
            f->click(window.lifelineButton(Lifeline::AskTheAudience));
            control = window.audiencePanel()->voteField(1);
        }
    }
    QVERIFY(control);
    if (picture.isNull()) picture = window.grab().toImage();
    const double ratio = textContrast(picture, control);
    // 4.5 : 1 is the least contrast accepted for normal text.
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("contrast %1 : 1").arg(ratio)));
}

void TestAppearance::fitScale_data()
{
    QTest::addColumn<QSizeF>("designed");
    QTest::addColumn<QSize>("unscaled");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<double>("scale");

    // The rows pin the results the function must give. At 506×522 the game fits at 1, and one
    // pixel less in height already gives 0.996. The last row shows the result never going below
    // 0.25.
    const QSizeF game(505, 500);
    const QSize menu(0, 21);
    const QRect large(0, 0, 1280, 1000);
    QTest::newRow("fits with room") << game << menu << QMargins() << large << large.center() << 1.0;
    QTest::newRow("fits exactly") << game << menu << QMargins() << QRect(0, 0, 506, 522)
                                  << QPoint(253, 261) << 1.0;
    QTest::newRow("one pixel short")
        << game << menu << QMargins() << QRect(0, 0, 506, 521) << QPoint(253, 260) << 0.996;
    QTest::newRow("200 % on a screen 1024 high")
        << game << menu << QMargins() << QRect(0, 0, 640, 512) << QPoint(320, 256) << 0.98;
    QTest::newRow("frame below the centre") << game << menu << QMargins(4, 30, 4, 4)
                                            << QRect(0, 0, 640, 512) << QPoint(320, 256) << 0.844;
    QTest::newRow("panel above the area")
        << game << menu << QMargins() << QRect(0, 32, 640, 480) << QPoint(320, 272) << 0.916;
    QTest::newRow("centred off the area's centre")
        << game << menu << QMargins() << QRect(0, 0, 640, 512) << QPoint(320, 200) << 0.756;
    QTest::newRow("too narrow") << game << menu << QMargins() << QRect(0, 0, 400, 1000)
                                << QPoint(200, 500) << 0.79;
    QTest::newRow("no smaller than a quarter")
        << game << menu << QMargins() << QRect(0, 0, 50, 50) << QPoint(25, 25) << 0.25;
}

void TestAppearance::fitScale()
{
    QFETCH(QSizeF, designed);
    QFETCH(QSize, unscaled);
    QFETCH(QMargins, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, centre);
    QFETCH(double, scale);

    // QCOMPARE compares doubles fuzzily but to about twelve significant digits, so the returned
    // scale has to equal the listed values such as 0.996 almost exactly.
    QCOMPARE(quizora::fitScale(designed, unscaled, frame, available, centre), scale);
}

// Laid out again smaller, every control keeps its designed place and its font its designed size
// in proportion; laid out at 1 again, the window is exactly as before.
void TestAppearance::relayoutScalesTogetherAndBack()
{
    auto &window = f->window;
    QLineEdit *field = window.answerField(2);
    const QRect fieldBefore = field->geometry();
    const QFont fontBefore = field->font();
    const QSize clientBefore = window.centralWidget()->size();

    // Halves the whole window, so every twip rectangle and font size should halve with it.
    quizora::relayout(&window, 0.5);
    QCOMPARE(quizora::layoutScale(field), 0.5);
    // Answer field B's designed rectangle in twips, converted at the scale now in force.
    QCOMPARE(field->geometry(), quizora::toPixels(TwipRect { 4200, 2040, 2535, 405 }, 0.5));
    QCOMPARE(field->font().pointSizeF(), fontBefore.pointSizeF() / 2);
    // The client area is designed at 7575 × 7500 twips.
    QCOMPARE(window.centralWidget()->size(),
        QSize(quizora::twipsToPixels(7575, 0.5), quizora::twipsToPixels(7500, 0.5)));
    // A bar set while scaled follows the scale too.
    window.audiencePanel()->showVotes({ 40, 0, 0, 0 });
    // The vote bar is sized after the relayout, so this shows that later changes also read the
    // current scale rather than scale 1.
    QCOMPARE(window.audiencePanel()->bar(1)->height(), quizora::twipsToPixels(1000, 0.5));

    // Back at 1, geometry and font must match exactly, which fails if each relayout built on the
    // last one's rounded pixels.
    quizora::relayout(&window, 1.0);
    QCOMPARE(field->geometry(), fieldBefore);
    QCOMPARE(field->font(), fontBefore);
    QCOMPARE(window.centralWidget()->size(), clientBefore);
}

void TestAppearance::windowsFitTheScreen_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("control");
    QTest::addColumn<TwipRect>("designed");
    QTest::addColumn<double>("points");

    // Each row names a control by object name in one window, with its designed twip rectangle and
    // designed font size in points.
    QTest::newRow("game window") << "game"
                                 << "answerFieldB" << TwipRect { 4200, 2040, 2535, 405 } << 8.25;
    QTest::newRow("status window") << "status"
                                   << "exitButton" << TwipRect { 4800, 6840, 1215, 495 } << 8.25;
    QTest::newRow("editor window") << "editor"
                                   << "exitButton" << TwipRect { 840, 5640, 1215, 255 } << 8.25;
}

// Shown on this screen, a window keeps its designed size where it fits; where it does not, it
// lies wholly on the screen, its controls and fonts scaled by the same factor.
void TestAppearance::windowsFitTheScreen()
{
    QFETCH(QString, which);
    QFETCH(QString, control);
    QFETCH(TwipRect, designed);
    QFETCH(double, points);

    f->bank.fillAll();
    f->startGame();
    QWidget *window = &f->window;
    QWidget *client = f->window.centralWidget();
    // The status and editor windows are top-level and have no central widget, so window and client
    // are the same widget.
    if (which == QLatin1String("status"))
        window = client = f->openStatusWindow();
    else if (which == QLatin1String("editor"))
        window = client = f->openEditorWindow();
    QVERIFY(window && window->isVisible());
    // Lets pending show and fit-to-screen work finish before anything is measured.
    QCoreApplication::processEvents();

    // Designed client size in twips, converted at scale 1 to the size the window has when nothing
    // shrinks it.
    const QSize twips = quizora::designedSize(client);
    const QSize full(quizora::twipsToPixels(twips.width()), quizora::twipsToPixels(twips.height()));
    // The part that does not scale, such as a menu bar, which the fitScale rows pass as 0 × 21.
    const QSize unscaled = window->size() - client->size();
    const QRect available = window->screen()->availableGeometry();
    const bool fits = full.width() + unscaled.width() <= available.width()
        && full.height() + unscaled.height() <= available.height();
    const double scale = quizora::layoutScale(window);
    auto *placed = window->findChild<QWidget *>(control);
    QVERIFY(placed);
    qInfo("%s at %g on a screen of %dx%d", qPrintable(which), scale, available.width(),
        available.height());
    if (fits) {
        QCOMPARE(scale, 1.0);
        QCOMPARE(client->size(), full);
    } else {
        QVERIFY(scale < 1);
        // frameGeometry includes the title bar and borders, so the whole window must lie inside
        // the available area.
        QVERIFY2(available.contains(window->frameGeometry()),
            qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5,%6 %7x%8")
                           .arg(window->frameGeometry().x())
                           .arg(window->frameGeometry().y())
                           .arg(window->frameGeometry().width())
                           .arg(window->frameGeometry().height())
                           .arg(available.x())
                           .arg(available.y())
                           .arg(available.width())
                           .arg(available.height())));
    }
    // Whether or not it shrank, the control sits at its designed place at the window's scale, and
    // its font lies within 0.01 point of the scaled size.
    QCOMPARE(placed->geometry(), quizora::toPixels(designed, scale));
    QVERIFY(qAbs(placed->font().pointSizeF() - points * scale) < 0.01);
}

void TestAppearance::answerCirclesAreWhole_data()
{
    QTest::addColumn<double>("zoom"); // 0: as the screen fit leaves it

    QTest::newRow("as shown on this screen") << 0.0;
    QTest::newRow("zoomed out") << 0.5;
    QTest::newRow("zoomed in") << 1.5;
}

// Each answer's round option is drawn whole, at every scale the window is laid out at: the ink
// of the circle is as wide as it is high, and its size follows the scale.
void TestAppearance::answerCirclesAreWhole()
{
    QFETCH(double, zoom);

    f->startGame();
    // A zoom of 0 leaves the scale that fitting to the screen chose.
    if (zoom > 0) quizora::setZoom(&f->window, zoom);
    const double scale = quizora::layoutScale(&f->window);
    qInfo("laid out at %g", scale);
    QSize reference;
    {
        // The same option at its designed size, on a window of its own.
        QWidget plain;
        // A reference option on its own 200 × 200 widget, large enough that its circle is drawn
        // whole. The bottom-right pixel is taken as empty background.
        quizora::OptionButton option(QString(), &plain);
        option.resize(200, 200);
        plain.resize(200, 200);
        const QImage ink = option.grab().toImage();
        QRect box;
        const QRgb background = ink.pixel(ink.width() - 1, ink.height() - 1);
        for (int y = 0; y < ink.height(); ++y)
            for (int x = 0; x < ink.width(); ++x)
                if (ink.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
        // Divided by the device pixel ratio so the reference is in logical units, comparable
        // across scales.
        reference = box.size() / ink.devicePixelRatio();
    }
    // An empty reference would make the expected height 0 and the size check meaningless.
    QVERIFY(!reference.isEmpty());
    for (int answer = 1; answer <= 4; ++answer) {
        quizora::OptionButton *option = f->window.answerButton(answer);
        const QImage picture = option->grab().toImage();
        QHash<QRgb, int> counts;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ++counts[picture.pixel(x, y)];
        // Here the background is the commonest colour rather than a corner pixel, since at some
        // scales the option's ink may reach a corner.
        QRgb background = 0;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most) most = it.value(), background = it.key();
        QRect box;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
        const QString where = QStringLiteral("option %1 of %2x%3: ink %4,%5 %6x%7")
                                  .arg(answer)
                                  .arg(picture.width())
                                  .arg(picture.height())
                                  .arg(box.x())
                                  .arg(box.y())
                                  .arg(box.width())
                                  .arg(box.height());
        // A clipped or squeezed circle would be wider than high, or the reverse, by more than one
        // pixel.
        QVERIFY2(std::abs(box.width() - box.height()) <= 1, qPrintable(where));
        // Expected height in device pixels. For example, a reference of 13 at scale 0.5 and ratio
        // 2 gives 13, with a tolerance of 2 + 1.3.
        const double expected = reference.height() * scale * picture.devicePixelRatio();
        QVERIFY2(std::abs(box.height() - expected) <= 2 + expected / 10, qPrintable(where));
        // Ink touching the last column or row would mean the circle runs past the option's edge.
        QVERIFY2(box.right() < picture.width() - 1 && box.bottom() < picture.height() - 1,
            qPrintable(where));
    }
}

// Ctrl++ and Ctrl+- zoom the whole window a step at a time, never past what the screen holds;
// Ctrl+0 brings back the size the window had.
void TestAppearance::zoomKeys()
{
    f->startGame();
    auto &window = f->window;
    window.activateWindow();
    // Shortcuts reach only the active window, so the key presses below would do nothing without
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCoreApplication::processEvents();
    const double start = quizora::layoutScale(&window);
    const QSize startSize = window.size();
    const QRect available = window.screen()->availableGeometry();
    QLineEdit *field = window.answerField(2);
    // The font size at scale 1, recovered from the current font, so each press can check that the
    // font follows the scale.
    const double points = field->font().pointSizeF() / start;

    // Presses Ctrl with the key; then the scale, or -1 when the window is not laid out whole
    // at that scale, fonts with it, on the screen.
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(&window, key, Qt::ControlModifier);
        QCoreApplication::processEvents();
        const double scale = quizora::layoutScale(&window);
        const bool whole
            = field->geometry() == quizora::toPixels(TwipRect { 4200, 2040, 2535, 405 }, scale)
            && std::abs(field->font().pointSizeF() - points * scale) < 0.01
            && available.contains(window.frameGeometry());
        if (!whole) qWarning("not laid out whole at %g", scale);
        return whole ? scale : -1.0;
    };
    double largest = start;
    // Twenty presses should reach the screen's limit. Each scale must not drop, and a press that
    // leaves the window not laid out whole returns -1 and fails the check.
    for (int i = 0; i < 20; ++i) {
        const double scale = press(Qt::Key_Plus);
        QVERIFY2(scale >= largest, qPrintable(QString::number(scale)));
        largest = scale;
    }
    qInfo("from %g up to %g on %dx%d", start, largest, available.width(), available.height());
    // The screen is full: the window covers nearly all of its width or height.
    const QSize frame = window.frameGeometry().size();
    QVERIFY(frame.width() > available.width() * 0.9 || frame.height() > available.height() * 0.9);
    // Each step down must give a smaller scale that is still laid out whole.
    const double smaller = press(Qt::Key_Minus);
    QVERIFY(smaller > 0 && smaller < largest);
    const double smallerStill = press(Qt::Key_Minus);
    QVERIFY(smallerStill > 0 && smallerStill < smaller);
    // Ctrl+0 must restore both the scale and the pixel size the window had before zooming.
    QCOMPARE(press(Qt::Key_0), start);
    QCOMPARE(window.size(), startSize);
    // Only a window starting at full size is checked for zooming out below 1 and back.
    if (start == 1.0) {
        const double out = press(Qt::Key_Minus);
        QVERIFY(out > 0 && out < 1.0);
        QVERIFY(window.width() < startSize.width());
        QCOMPARE(press(Qt::Key_0), 1.0);
    }
}

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
