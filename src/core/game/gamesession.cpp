/*
 * Runs one game as a sequence driven by the window's input handlers: welcome() once, then start(),
 * then choices, final answers and lifelines until the game ends. Every public entry wraps its work
 * in input(), so endProgram() unwinds out of the handler and a failure becomes the desktop's error
 * report. Each question's lines are kept in m_shown beside the view, which lets the lifelines tell
 * which answers are still on screen. The drawn record's key, kept in m_correctKey, decides the
 * final answer, and sounds go through play(), which the sound setting can silence.
 */
#include "core/game/gamesession.h"

#include "core/game/desktop.h"
#include "core/game/information.h"
#include "core/game/rules.h"

namespace quizora {

GameSession::GameSession(Desktop &desktop, const QuestionFiles &files, GameView &view)
    : m_desktop(desktop)
    , m_files(files)
    , m_view(view)
{
}

template<class Step> void GameSession::input(Step &&step)
{
    runHandler(m_desktop, std::forward<Step>(step));
}

std::array<bool, 4> GameSession::answersShown() const
{
    // Index 0 of m_shown is the question and 1 to 4 are the answers, so shown[0] is answer 1; an
    // answer cleared by 50-50 counts as not shown.
    std::array<bool, 4> shown {};
    for (int i = 1; i <= 4; ++i)
        shown[i - 1] = !m_shown[i].isEmpty();
    return shown;
}

void GameSession::setLine(int line, const QString &text)
{
    // m_shown must follow every change to the view, since answersShown() reads it rather than the
    // view.
    m_shown[line] = text;
    m_view.setLine(line, text);
}

void GameSession::setScore(const QString &scoreText)
{
    m_scoreText = scoreText;
    m_view.showScore(scoreText);
}

void GameSession::play(Cue cue)
{
    if (m_soundOn) m_desktop.play(cue);
}

void GameSession::setSoundOn(bool on)
{
    m_soundOn = on;
    // Turning sound off also stops all four cues, so none plays on after the switch.
    if (on) return;
    for (const Cue cue : { Cue::StartFanfare, Cue::Milestone, Cue::ClosingTheme, Cue::RevealBlip })
        m_desktop.stop(cue);
}

void GameSession::welcome()
{
    input([this] {
        m_desktop.seedRandom();
        // Each correct answer raises the rung before reading its ladder step, so the first correct
        // answer reads step 2.
        m_rung = 1;
        m_desktop.message(
            QStringLiteral("            Welcome To Quizora\r\rThis Program Will Continue As Long "
                           "As You Keep\rGetting The Questions Right, As Soon As you Get A\r"
                           "Question Wrong The Game Ends"));
        m_playerName = m_desktop.prompt(
            QStringLiteral("Please Enter Your First Name"), QStringLiteral("Welcome To Quizora"));
        // Cancel gives an empty name, which ends the program instead of starting a game.
        if (m_playerName.isEmpty()) m_desktop.endProgram();
    });
}

void GameSession::start()
{
    input([this] { drawQuestion(); });
}

// Puts the next question on the screen: the first time with the fanfare and the greeting, then
// the question and its answers one line at a time, each with its blip and pause.
void GameSession::drawQuestion()
{
    m_view.clearAnswerChoice();
    for (int line = 0; line <= 4; ++line)
        setLine(line, QString());
    // Only the first draw plays the fanfare, pauses and greets the player by name.
    if (!m_started) {
        play(Cue::StartFanfare);
        m_desktop.pause(Pause::Start);
        m_desktop.message(
            QStringLiteral("O.K. ") + m_playerName + QStringLiteral(" Let's Play Quizora"));
    }
    m_started = true;
    m_view.unmarkAnswers();
    ++m_questionNumber;
    const qint64 count = m_files.countRecords(m_questionNumber);
    // random() lies in [0, 1), so drawn is a record from 1 to count: with 40 records, 0.999 gives
    // 39 + 1 = 40.
    const qint64 drawn = static_cast<qint64>(m_desktop.random() * count) + 1;
    // The file stays open through the reveal, which reads the record a line at a time.
    FieldReader reader(m_files.categoryPath(m_questionNumber));
    reader.skipToRecord(drawn);
    m_view.hideStart();
    m_view.paintNow();
    // Five lines, the question and then the four answers, each painted at once and followed by its
    // blip and pause; the key follows them in the record.
    for (int line = 0; line <= 4; ++line) {
        m_lines[line] = reader.readText();
        setLine(line, m_lines[line]);
        m_view.paintLineNow(line);
        play(Cue::RevealBlip);
        m_desktop.pause(Pause::Reveal);
        m_desktop.stop(Cue::RevealBlip);
    }
    m_correctKey = reader.readKey();
    m_view.clearAnswerChoice();
}

bool GameSession::requireStarted()
{
    if (m_started) return true;
    m_desktop.message(QStringLiteral("Press Start"));
    return false;
}

void GameSession::chooseAnswer(int answer)
{
    input([this, answer] {
        if (!requireStarted()) {
            m_view.clearAnswerChoice();
            return;
        }
        m_desktop.message(QStringLiteral("If You're Sure Sure Press Final Answer"));
        // Choosing only stores the answer; nothing is judged until finalAnswer().
        m_chosen = answer;
        m_view.setFinalAnswerEnabled(true);
    });
}

void GameSession::finalAnswer()
{
    input([this] {
        m_view.clearAnswerChoice();
        if (m_chosen >= 1 && m_chosen <= 4) m_view.markConfirmed(m_chosen);
        if (m_correctKey == m_chosen) {
            m_desktop.message(QStringLiteral("Correct"));
            ++m_rung;
            const LadderStep &step = ladderStep(m_rung);
            setScore(step.score);
            if (step.cue) play(*step.cue);
            if (!step.milestone.isEmpty()) m_desktop.message(step.milestone);
            // At the top prize endProgram() does not return, so the score message and the next
            // draw are never reached.
            if (step.topPrize) m_desktop.endProgram();
            m_desktop.message(
                QStringLiteral("You Now Have ") + m_scoreText + QStringLiteral(" Points"));
        } else {
            // The player learns the right answer before the game ends.
            if (m_correctKey >= 1 && m_correctKey <= 4) m_view.markRight(int(m_correctKey));
            // Both ends of this branch end the program, so drawQuestion() below runs only after a
            // correct answer.
            m_desktop.message(
                QStringLiteral("OH! You are WRONG\rHard Luck And That's The End Of The Program"));
            play(Cue::ClosingTheme);
            const QString farewell = wrongAnswerFarewell(scoreNumber(m_scoreText));
            play(Cue::ClosingTheme);
            m_desktop.message(farewell);
            m_desktop.endProgram();
        }
        // After a correct answer the next question is drawn, and Final Answer stays disabled until
        // another choice.
        drawQuestion();
        m_view.setFinalAnswerEnabled(false);
    });
}

void GameSession::fiftyFifty()
{
    input([this] {
        if (!requireStarted()) return;
        play(Cue::StartFanfare);
        // Passed on to friendsAnswer() when the player phones a friend.
        m_fiftyUsed = true;
        m_view.spendLifeline(Lifeline::FiftyFifty);
        const auto random = [this] { return m_desktop.random(); };
        // The removed answers are cleared through setLine(), so answersShown() no longer counts
        // them.
        for (const int answer : fiftyFiftyRemovals(int(m_correctKey), answersShown(), random))
            setLine(answer, QString());
    });
}

void GameSession::askTheAudience()
{
    input([this] {
        if (!requireStarted()) return;
        m_view.spendLifeline(Lifeline::AskTheAudience);
        m_view.showAudience();
        // Answers stay disabled until closeAudience() enables them again.
        m_view.setAnswersEnabled(false);
        play(Cue::Milestone);
        const auto random = [this] { return m_desktop.random(); };
        // The votes depend on the correct key, the current score and which answers are still
        // shown.
        m_view.showVotes(
            audienceVotes(int(m_correctKey), scoreNumber(m_scoreText), answersShown(), random));
    });
}

void GameSession::closeAudience()
{
    input([this] {
        m_view.hideAudience();
        m_view.setAnswersEnabled(true);
    });
}

void GameSession::phoneAFriend()
{
    input([this] {
        if (!requireStarted()) return;
        m_view.spendLifeline(Lifeline::PhoneAFriend);
        const auto random = [this] { return m_desktop.random(); };
        m_desktop.message(friendsAnswer(
            scoreNumber(m_scoreText), int(m_correctKey), m_fiftyUsed, answersShown(), random));
    });
}

void GameSession::takeTheMoney()
{
    input([this] {
        // A score text of "0" refuses to end the game.
        if (m_scoreText == QLatin1String("0")) {
            m_desktop.message(QStringLiteral("At least play one round!!"));
            return;
        }
        // No keeps the game going.
        if (!m_desktop.askYesNo(QStringLiteral("Are you absolutly sure?"))) return;
        const QString farewell = takeTheMoneyMessage(m_scoreText);
        play(Cue::ClosingTheme);
        m_desktop.message(farewell);
        m_desktop.endProgram();
    });
}

void GameSession::showInformation(Information which)
{
    input([this, which] {
        switch (which) {
        case Information::Declaration:
            // Each case returns the void message() call, which ends the handler.
            return m_desktop.message(declarationText());
        case Information::ForYou:
            return m_desktop.message(forYouText());
        case Information::Info:
            return m_desktop.message(infoText());
        case Information::VisitUs:
            return m_desktop.message(visitUsText());
        }
    });
}

void GameSession::exit()
{
    input([this] { m_desktop.endProgram(); });
}

} // namespace quizora
