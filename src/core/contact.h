#pragma once

#include <QString>

namespace quizora {

// The maker's contact details, shown by the information messages and the manager's
// instructions. Fictional: addresses and numbers reserved for examples.
inline QString contactWebsite()
{
    return QStringLiteral("www.quizora.example");
}
inline QString contactEmail()
{
    return QStringLiteral("quiz@quizora.example");
}
inline QString contactPhones()
{
    return QStringLiteral("01632 960123 - 07700 900123");
}

} // namespace quizora
