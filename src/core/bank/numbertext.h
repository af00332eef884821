#pragma once

#include <QString>

namespace quizora {

// The spaced form: a non-negative number gets one leading space (" 5"), a negative one its sign.
inline QString spacedNumber(qint64 n)
{
    return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
}

// The plain form: the digits alone.
inline QString plainNumber(qint64 n)
{
    return QString::number(n);
}

} // namespace quizora
