#pragma once

class QWidget;

namespace quizora {

// Window frames: a fixed client area given in twips, a caption with a close button
// but no minimise or maximise button, placed at the centre of the screen or of an owner window.
void setFixedClientArea(QWidget *window, int widthTwips, int heightTwips);
void setCloseButtonOnly(QWidget *window);
void centreOnScreen(QWidget *window);
// Centres on the owner, or on the screen when there is none.
void centreOn(QWidget *window, const QWidget *owner);

// Keeps a window at the centre of its owner (or of the screen) for good: a move made by the
// user through the window manager is undone. A window manager that keeps putting the window
// elsewhere is let have its way.
void pinAtCentre(QWidget *window, const QWidget *owner = nullptr);

} // namespace quizora
