#pragma once

#include <QString>

namespace quizora {

// The fixed texts of the menu's information entries and of the Visit Us button.
QString declarationText();
QString forYouText();
QString infoText();
QString visitUsText();

// The Help menu's texts: how a game goes, its lifelines and keys, and where the questions of
// `folder` live; and what the program is, whose it is and where its fonts and sounds come from.
// Both are plain text with LF line ends.
QString howToPlayText(const QString &folder);
QString aboutText(const QString &version);

} // namespace quizora
