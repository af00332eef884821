#pragma once

namespace quizora {

// The game's sound cues, by what they mark.
enum class Cue {
    StartFanfare, // the first Start, 50-50, and the 32000 safe level
    Milestone, // Ask The Audience, and the 1000 safe level
    ClosingTheme, // every way a game ends but Exit
    RevealBlip, // each line of a question as it appears
};

// The two pauses of a draw: once before the greeting, and after each revealed line.
enum class Pause { Start, Reveal };

} // namespace quizora
