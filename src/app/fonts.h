#pragma once

class QFont;
class QString;

namespace quizora {

// The layouts name Windows font families; where those are missing, metric-compatible families
// stand in for them, so that texts fill their boxes the same way.
void installFontSubstitutes();

// A font of the layouts: a family and a size in points.
QFont designedFont(const QString &family, double points, bool bold = false);

} // namespace quizora
