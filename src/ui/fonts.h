#pragma once

// Maps the font families of the designed layouts to metric-compatible families where the
// originals are missing, so texts fill their boxes as designed.
void installFontSubstitutes();

class QFont;
class QString;

// A font of the designed layouts: a family and a size in points.
QFont designedFont(const QString &family, double points, bool bold = false);
