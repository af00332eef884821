#pragma once

#include "core/bank/questionfiles.h"

#include <QString>

namespace quizora {

class Desktop;

// What the question editor asks of its window.
class QuestionEditorView
{
public:
    virtual ~QuestionEditorView() = default;
    // Shows the five boxes as normalised by the checks.
    virtual void showTexts(const QuestionTexts &texts) = 0;
    // Empties the boxes, shows no choice in either group and puts the focus in the question.
    virtual void clearForm() = 0;
};

// The question editor's state and its Add: checks, normalises, confirms and appends a question
// to the chosen category file.
class QuestionEditor
{
public:
    QuestionEditor(Desktop &desktop, const QuestionFiles &files, QuestionEditorView &view);

    // No category and no answer chosen.
    void reset();
    void chooseCategory(int category) { m_category = category; }
    void chooseAnswer(int answer) { m_answerKey = QString::number(answer); }

    void add(QuestionTexts texts);
    void showInstructions();
    // The reminder shown when the window is closed for good.
    void sayGoodbye();

    int category() const { return m_category; }
    const QString &answerKey() const { return m_answerKey; }

private:
    Desktop &m_desktop;
    QuestionFiles m_files;
    QuestionEditorView &m_view;
    int m_category = 0; // 0: none chosen; else the category file, 1 to 15
    QString m_answerKey = QStringLiteral("0"); // "0": none chosen; else "1" to "4"
};

} // namespace quizora
