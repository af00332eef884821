#pragma once

#include "core/game/cue.h"

#include <QString>

#include <exception>

namespace quizora {

// The one seam between the game and the desktop: every message box, prompt, sound, pause,
// random number, error report and end of the program goes through here. The game uses the Qt
// implementation; the tests a scripted stand-in that records what happened, in order, so that
// whole games run and are checked without a display.

// Unwinds a handler once the program has ended. Only a stand-in's endProgram() and
// reportError() throw it; the real ones never return.
struct ProgramEnded
{
};

class Desktop
{
public:
    virtual ~Desktop() = default;

    // A modal box with an OK button. Without a title of its own it carries the program's title.
    // A lone CR and the pair CR LF both start a new line.
    virtual void message(const QString &text, const QString &title = {}) = 0;
    // A modal box with Yes and No; true for Yes.
    virtual bool askYesNo(const QString &text, const QString &title = {}) = 0;
    // A modal prompt with a one-line field; the empty text on Cancel.
    virtual QString prompt(const QString &prompt, const QString &title) = 0;

    // Starts a cue from its beginning and returns at once.
    virtual void play(Cue cue) = 0;
    // Stops a cue if it still plays.
    virtual void stop(Cue cue) = 0;

    // Blocks the user's input for the length of the pause while cues play on.
    virtual void pause(Pause pause) = 0;

    // Seeds the generator from the clock; done once per run.
    virtual void seedRandom() = 0;
    // The next uniform value in [0, 1).
    virtual double random() = 0;

    // Ends the program at once: no window's closing handler runs.
    [[noreturn]] virtual void endProgram() = 0;
    // Shows what failed, then ends the program with a failure status.
    [[noreturn]] virtual void reportError(const QString &what) = 0;
};

// Runs one piece of user input to its end. A failure that escapes it (a category file that
// cannot be read, say) becomes the desktop's error report, and an ended program unwinds quietly.
template<class Handler> void runHandler(Desktop &desktop, Handler &&handler)
{
    try {
        try {
            handler();
        } catch (const std::exception &error) {
            desktop.reportError(QString::fromUtf8(error.what()));
        }
    } catch (const ProgramEnded &) {
    }
}

} // namespace quizora
