#pragma once

#include "core/bank/questionfiles.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QTextOption>

#include <memory>
#include <vector>

class QLineEdit;
class QTextEdit;

namespace quizora {

// Measures the texts of imported questions as the game window shows them: with its own question
// view and answer field (createQuestionView, createAnswerField), laid out once at their designed
// size, so that thousands of texts are measured in well under a second. A text fits when it
// shows whole: a question in at most two lines of the question view, no word wider than a line,
// an answer on the one line of its field. Needs a QApplication.
class ImportTextFit
{
public:
    ImportTextFit();
    ~ImportTextFit();

    bool questionFits(const QString &question);
    bool answerFits(const QString &answer);
    // Why the texts would not all show whole, naming the first that would not; empty when they
    // would.
    QString misfit(const QuestionTexts &texts);

private:
    bool layoutFits(const QString &question) const;
    qreal approximateWidth(const QString &text);

    std::unique_ptr<QTextEdit> m_view;
    std::unique_ptr<QLineEdit> m_field;
    QFont m_questionFont;
    QTextOption m_questionOption;
    qreal m_lineWidth = 0; // the width a line of the question has
    qreal m_questionHeight = 0; // the height its lines have
    int m_questionLines = 0; // the lines the question view shows whole, at most two
    int m_answerRoom = 0; // the width an answer has
    QFontMetricsF m_questionMetrics;
    QFontMetrics m_answerMetrics;
    std::vector<qreal> m_advances; // each character's width once measured, else -1
    QHash<QString, bool> m_answers; // answers come back, questions seldom do
};

} // namespace quizora
