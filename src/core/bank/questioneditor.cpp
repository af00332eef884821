/*
 * Runs the question editor's actions, each inside runHandler with the desktop. Add passes the five
 * boxes through checkQuestion, shows the normalised texts, asks a yes/no confirmation, then
 * appends the record through the category files. Only a successful append clears the chosen
 * category, the answer key and the form.
 */
#include "core/bank/questioneditor.h"

#include "core/bank/questioncheck.h"
#include "core/contact.h"
#include "core/game/desktop.h"

#include <QDir>

namespace quizora {

QuestionEditor::QuestionEditor(
    Desktop &desktop, const QuestionFiles &files, QuestionEditorView &view)
    : m_desktop(desktop)
    , m_files(files)
    , m_view(view)
{
}

void QuestionEditor::reset()
{
    m_category = 0;
    // "0" is the no-answer key that checkQuestion refuses, just as it refuses category 0.
    m_answerKey = QStringLiteral("0");
}

void QuestionEditor::add(QuestionTexts texts)
{
    runHandler(m_desktop, [&] {
        const QString refusal = checkQuestion(m_category, m_answerKey, texts);
        // Shown before the refusal test, since checkQuestion may already have capitalised the
        // boxes ahead of the failing one.
        m_view.showTexts(texts);
        if (!refusal.isEmpty()) {
            m_desktop.message(refusal);
            return;
        }
        if (!m_desktop.askYesNo(
                confirmationText(texts, m_answerKey), confirmationTitle(m_category))) {
            m_desktop.message(QStringLiteral("Please Re-Enter"));
            return;
        }
        try {
            // A BankError here means the file was left as it was, so the choices and form are
            // kept.
            m_files.appendRecord(m_category, texts, m_answerKey);
        } catch (const BankError &error) {
            // Everything stays as it was, so Add can be pressed again once the cause is put
            // right.
            m_desktop.message(QString::fromUtf8(error.what())
                + QStringLiteral("\rThe question was not added: put this right, then press "
                                 "Add again."));
            return;
        }
        // Reached only once the record is on file, so every refusal or failure above keeps the
        // user's choices.
        reset();
        m_view.clearForm();
        m_desktop.message(QStringLiteral("Question Added To Database"));
    });
}

void QuestionEditor::showInstructions()
{
    runHandler(m_desktop, [this] {
        // The folder is shown as the player's system writes it.
        m_desktop.message(QStringLiteral("These questions are found in ")
            + QDir::toNativeSeparators(m_files.folder()) + QStringLiteral("QuestionsX.txt\r\n")
            + QStringLiteral("If you add to the database please send the database to me\r\n")
            + QStringLiteral("attached to an email to ") + contactEmail()
            + QStringLiteral(" \r\n"));
    });
}

void QuestionEditor::sayGoodbye()
{
    runHandler(m_desktop, [this] {
        m_desktop.message(
            QStringLiteral("Unless You Are Positive About Spellings\r"
                           "It Is Recommended You Run A Spell Checker On Any Changed Files"));
    });
}

} // namespace quizora
