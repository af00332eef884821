#pragma once

class QWidget;

// Window frames as designed: a fixed client area given in twips, a caption with a close button
// but no minimise or maximise button, placed at the centre of the screen or of an owner window.
void setFixedClientArea(QWidget *window, int widthTwips, int heightTwips);
void centreOnScreen(QWidget *window);
void centreOn(QWidget *window, const QWidget *owner);
