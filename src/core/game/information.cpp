/*
 * Builds the program's fixed texts: the four information entries and Visit Us, which break lines
 * with a lone carriage return (Visit Us once with CR LF), and the Help texts, which use LF.
 * Contact details come from the contact functions and the help's key names from the PlayKey
 * constants, so none of them is written twice.
 */
#include "core/game/information.h"

#include "core/contact.h"
#include "core/game/playkeys.h"

namespace quizora {

namespace {

    // The line break of the menu texts; two in a row leave a blank line.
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

// Whatever contactPhones() returns follows the last line directly, with no break after it.
QString forYouText()
{
    return QStringLiteral("If yo would like to use this program") + cr
        + QStringLiteral("to promote your business Ring") + cr + contactPhones();
}

QString infoText()
{
    // The website and email come from the contact functions, so changing them there changes this
    // text too.
    return QStringLiteral("Why Not Visit ") + contactWebsite() + cr + cr
        + QStringLiteral("If You Want To Add Your Own Questions To This") + cr
        + QStringLiteral("Quizz Then Use The Database Manager In Menu") + cr + cr
        + QStringLiteral("Please report any bugs to:- ") + contactEmail();
}

QString visitUsText()
{
    // Its one break is CR LF rather than cr, between the two sentences.
    return QStringLiteral("Visit www.teeshirts.example for your Tee Shirts For Special Occasions")
        + QStringLiteral("\r\n") + QStringLiteral("Visit ") + contactWebsite()
        + QStringLiteral(" for your Free Quiz Games And Questions");
}

QString howToPlayText(const QString &folder)
{
    // Turns a PlayKey character into a one-letter string, so the help names exactly the keys the
    // window binds; changing a key in playkeys.h changes this text with no edit here.
    const auto key = [](char k) { return QString(QLatin1Char(k)); };
    // The rules told here repeat rules.cpp: fourteen ladder steps ending at 1000000, and the 1000
    // and 32000 floors of wrongAnswerFarewell; if those change, this text must follow. The folder
    // is joined by concatenation, not arg(), so a % sign in its path is never read as a marker.
    return QStringLiteral(
               "The game\n"
               "Press Start for the first question. The question and its answers A to D appear one "
               "after the other. Choose an answer, then press Final Answer to lock it in.\n"
               "A right answer moves you one rung up the prize ladder and brings the next "
               "question; fourteen right answers win the top prize of 1000000 points. A wrong "
               "answer ends the game: you keep 1000 points once you have reached 1000, and 32000 "
               "once you have reached 32000. Take The Money ends the game with the points you "
               "have.\n"
               "\n"
               "Lifelines, each once per game\n"
               "50-50 removes two wrong answers. Ask The Audience shows how the audience voted; "
               "press OK under the votes to answer again. Phone A Friend tells you what a friend "
               "thinks.\n"
               "\n"
               "Keys\n"
               "A to D, or 1 to 4: choose that answer\n")
        + QStringLiteral("%1: Start    %2: Final Answer    %3: Take The Money\n"
                         "%4: 50-50    %5: Ask The Audience    %6: Phone A Friend\n")
              .arg(key(PlayKey::Start), key(PlayKey::FinalAnswer), key(PlayKey::TakeTheMoney),
                  key(PlayKey::FiftyFifty), key(PlayKey::AskTheAudience),
                  key(PlayKey::PhoneAFriend))
        + QStringLiteral(
            "Tab and Shift+Tab: move between controls; Space or Return: press the button\n"
            "Alt: the menus; Ctrl+Q: Exit; F1: this help\n"
            "Ctrl++ and Ctrl+-: a larger or smaller window; Ctrl+0: its usual size\n"
            "\n"
            "Where the questions live\n"
            "Question 1 of a game comes from Questions01.txt, question 2 from Questions02.txt, "
            "and so on up to Questions14.txt, all in:\n")
        + folder
        + QStringLiteral(
            "\n"
            "Questions15.txt is there for the Database Manager, which adds your own questions; "
            "Database Status counts them.");
}

// A single two-argument arg() replaces %1 and %2 in one pass, so a version text holding %2 is not
// replaced again by the email.
QString aboutText(const QString &version)
{
    return QStringLiteral("Quizora %1\n"
                          "A quiz game of multiple-choice questions of rising value.\n"
                          "\n"
                          "Licence: GNU General Public License, version 3 or later. Quizora "
                          "comes with no warranty.\n"
                          "\n"
                          "The questions, the sounds and the pictures were made for Quizora and "
                          "share its licence. The four sounds are computed by the program's own "
                          "tool, makesounds, from sine waves; nothing was recorded or taken from "
                          "elsewhere.\n"
                          "\n"
                          "Fonts are taken from the system, not shipped: Liberation Sans and "
                          "Liberation Serif (Red Hat, GNU GPL version 2 with the font exception) "
                          "and Blankenburg by Peter Wiegel (SIL Open Font License 1.1).\n"
                          "\n"
                          "Contact: %2")
        .arg(version, contactEmail());
}

} // namespace quizora
