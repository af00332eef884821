#pragma once

#include <QString>

namespace quizora {

// The fixed texts of the menu's information entries and of the Visit Us button.
QString declarationText();
QString forYouText();
QString infoText();
QString visitUsText();

} // namespace quizora
