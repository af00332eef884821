#pragma once

#include "core/game/desktop.h"

#include <QObject>

#include <array>
#include <chrono>
#include <random>

class QSoundEffect;

namespace quizora {

// The desktop of the real game: Qt message boxes and prompt, the four cues embedded in the
// program, pauses that hold off the user's input while sounds play on, and a generator
// seeded from the clock.
class QtDesktop : public QObject, public Desktop
{
    Q_OBJECT
public:
    // The reveal pause lasts `reveal`; the start pause lasts 7/3 of it.
    explicit QtDesktop(std::chrono::milliseconds reveal = std::chrono::milliseconds(500));
    ~QtDesktop() override;

    void message(const QString &text, const QString &title = {}) override;
    bool askYesNo(const QString &text, const QString &title = {}) override;
    QString prompt(const QString &prompt, const QString &title) override;
    void play(Cue cue) override;
    void stop(Cue cue) override;
    void pause(Pause pause) override;
    void seedRandom() override;
    double random() override;
    [[noreturn]] void endProgram() override;
    [[noreturn]] void reportError(const QString &what) override;

    // The text a message box shows: every CR LF and lone CR becomes a line break.
    static QString displayText(const QString &text);

private:
    std::chrono::milliseconds m_reveal;
    std::array<QSoundEffect *, 4> m_sounds {};
    std::mt19937_64 m_generator;
};

} // namespace quizora
