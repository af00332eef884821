#pragma once

#include "core/game/desktop.h"

#include <QList>
#include <QStringList>

#include <functional>

// Stands in for the desktop: records, in order, every box, prompt, sound, pause, error and end
// of the program that a handler causes, and answers boxes, prompts and draws from scripts.
//
// Events read: "message: TEXT", "message[TITLE]: TEXT", "ask: TEXT", "ask[TITLE]: TEXT",
// "prompt: PROMPT | TITLE", "play CUE", "stop CUE" (CUE: fanfare, milestone, closing, blip),
// "pause start", "pause reveal", "seed", "error: TEXT", "end".
class ScriptedDesktop : public quizora::Desktop
{
public:
    QStringList events;
    QList<bool> yesNoAnswers; // answers to askYesNo, in order; No when exhausted
    QStringList promptAnswers; // answers to prompt, in order; Cancel when exhausted
    QList<double> randoms; // values of random(), in order
    std::function<double()> fallbackRandom; // used once `randoms` is exhausted, when set
    bool randomsExhausted = false;
    // Called after each event is recorded, to look at the windows while a box "is shown".
    std::function<void(const QString &event)> onEvent;

    void message(const QString &text, const QString &title = {}) override
    {
        record(title.isEmpty() ? QStringLiteral("message: ") + text
                               : QStringLiteral("message[%1]: %2").arg(title, text));
    }
    bool askYesNo(const QString &text, const QString &title = {}) override
    {
        record(title.isEmpty() ? QStringLiteral("ask: ") + text
                               : QStringLiteral("ask[%1]: %2").arg(title, text));
        return !yesNoAnswers.isEmpty() && yesNoAnswers.takeFirst();
    }
    QString prompt(const QString &prompt, const QString &title) override
    {
        record(QStringLiteral("prompt: %1 | %2").arg(prompt, title));
        return promptAnswers.isEmpty() ? QString() : promptAnswers.takeFirst();
    }
    void play(quizora::Cue cue) override { record(QStringLiteral("play ") + name(cue)); }
    void stop(quizora::Cue cue) override { record(QStringLiteral("stop ") + name(cue)); }
    void pause(quizora::Pause pause) override
    {
        record(pause == quizora::Pause::Start ? QStringLiteral("pause start")
                                              : QStringLiteral("pause reveal"));
    }
    void seedRandom() override { record(QStringLiteral("seed")); }
    double random() override
    {
        if (!randoms.isEmpty()) return randoms.takeFirst();
        if (fallbackRandom) return fallbackRandom();
        randomsExhausted = true;
        return 0.0;
    }
    [[noreturn]] void endProgram() override
    {
        record(QStringLiteral("end"));
        throw quizora::ProgramEnded {};
    }
    [[noreturn]] void reportError(const QString &what) override
    {
        record(QStringLiteral("error: ") + what);
        throw quizora::ProgramEnded {};
    }

    bool ended() const
    {
        return !events.isEmpty()
            && (events.last() == QLatin1String("end")
                || events.last().startsWith(QLatin1String("error: ")));
    }
    // The events that start with `prefix`, in order.
    QStringList filtered(const QString &prefix) const
    {
        QStringList out;
        for (const QString &e : events)
            if (e.startsWith(prefix)) out << e;
        return out;
    }

    static QString name(quizora::Cue cue)
    {
        switch (cue) {
        case quizora::Cue::StartFanfare:
            return QStringLiteral("fanfare");
        case quizora::Cue::Milestone:
            return QStringLiteral("milestone");
        case quizora::Cue::ClosingTheme:
            return QStringLiteral("closing");
        case quizora::Cue::RevealBlip:
            return QStringLiteral("blip");
        }
        return {};
    }

private:
    void record(const QString &event)
    {
        events << event;
        if (onEvent) onEvent(event);
    }
};
