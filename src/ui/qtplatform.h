#pragma once

#include "ui/platform.h"

#include <QObject>

#include <array>
#include <chrono>
#include <random>

class QSoundEffect;

// The platform of the real game: Qt message boxes and prompt, the four cue sounds embedded in
// the program, pauses that hold off the user's input while sounds play on, and a generator
// seeded from the clock.
class QtPlatform : public QObject, public Platform
{
    Q_OBJECT
public:
    // The reveal pause lasts `reveal`; the start pause lasts 7/3 of it.
    explicit QtPlatform(std::chrono::milliseconds reveal = std::chrono::milliseconds(500));
    ~QtPlatform() override;

    void message(const QString &text, const QString &title = {}) override;
    bool askYesNo(const QString &text, const QString &title = {}) override;
    QString prompt(const QString &prompt, const QString &title) override;
    void play(Sound sound) override;
    void stop(Sound sound) override;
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
