#pragma once

#include "core/bank/questionfiles.h"

namespace quizora {

// Gives a new player a bank to play with: when the folder of the category files does not exist
// at all, creates it and writes the fifteen files that ship inside the program. An existing
// folder is never touched, whatever it holds. Throws BankError when the folder or a file
// cannot be written.
void installDefaultBank(const QuestionFiles &files);

} // namespace quizora
