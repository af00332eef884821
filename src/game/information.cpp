/*
 * Builds the fixed texts shown for the menu entries and the Visit Us button from constant lines
 * and the maker's details.
 */
#include "game/information.h"

namespace {

// Lines are joined with a carriage return alone; the Qt platform's message boxes turn each lone CR
// into a line break.
const QString cr = QStringLiteral("\r");

// The maker's details; fictional addresses and numbers reserved for examples.
const QString website = QStringLiteral("www.quizora.example");
const QString email = QStringLiteral("quiz@quizora.example");
const QString phones = QStringLiteral("01632 960123 - 07700 900123");

} // namespace

// Two carriage returns in a row leave an empty line between paragraphs.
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
        + QStringLiteral("to promote your business Ring") + cr + phones;
}

QString infoText()
{
    return QStringLiteral("Why Not Visit ") + website + cr + cr
        + QStringLiteral("If You Want To Add Your Own Questions To This") + cr
        + QStringLiteral("Quizz Then Use The Database Manager In Menu") + cr + cr
        + QStringLiteral("Please report any bugs to:- ") + email;
}

// This text is the only one here joined with CR LF, which the message box also turns into a single
// line break.
QString visitUsText()
{
    return QStringLiteral("Visit www.teeshirts.example for your Tee Shirts For Special Occasions")
        + QStringLiteral("\r\n") + QStringLiteral("Visit ") + website
        + QStringLiteral(" for your Free Quiz Games And Questions");
}
