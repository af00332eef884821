/*
 * Maps the Windows font families the layouts name to fallback families, and builds fonts from a
 * family, a size in points and a weight.
 */
#include "app/fonts.h"

#include <QFont>
#include <QStringList>

namespace quizora {

void installFontSubstitutes()
{
    // The substitutes are tried in list order when the named family is missing, so Liberation Sans
    // is tried before Arial and DejaVu Sans.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
        { QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
            QStringLiteral("DejaVu Sans") });
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
        { QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif") });
    QFont::insertSubstitutions(QStringLiteral("Old English Text MT"),
        { QStringLiteral("Blankenburg"), QStringLiteral("Blankenburg_UNZ1A"),
            QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif") });
}

QFont designedFont(const QString &family, double points, bool bold)
{
    QFont font(family);
    // A fractional size is kept as given, so sizes such as 8.25 and 13.5 points are not rounded.
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace quizora
