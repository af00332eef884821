#include "core/game/information.h"

#include "core/contact.h"

namespace quizora {

namespace {

    const QString cr = QStringLiteral("\r");

} // namespace

QString declarationText()
{
    return QStringLiteral("Quizora Is A Free Quiz Game For Your Own Enjoyment") + cr
        + QStringLiteral("and is in no way connected to The TV Programme") + cr
        + QStringLiteral("Or The People Who Make It") + cr + cr
        + QStringLiteral("Any Embedded Files Used In The Making Of This Program") + cr
        + QStringLiteral("Have Been Downloaded From The Internet");
}

QString forYouText()
{
    return QStringLiteral("If yo would like to use this program") + cr
        + QStringLiteral("to promote your business Ring") + cr + contactPhones();
}

QString infoText()
{
    return QStringLiteral("Why Not Visit ") + contactWebsite() + cr + cr
        + QStringLiteral("If You Want To Add Your Own Questions To This") + cr
        + QStringLiteral("Quizz Then Use The Database Manager In Menu") + cr + cr
        + QStringLiteral("Please report any bugs to:- ") + contactEmail();
}

QString visitUsText()
{
    return QStringLiteral("Visit www.teeshirts.example for your Tee Shirts For Special Occasions")
        + QStringLiteral("\r\n") + QStringLiteral("Visit ") + contactWebsite()
        + QStringLiteral(" for your Free Quiz Games And Questions");
}

} // namespace quizora
