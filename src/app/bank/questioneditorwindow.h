#pragma once

#include "core/bank/questioneditor.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quizora {

class Desktop;
class OptionButton;

// The question editor: the user types a question and four answers, picks the category file and
// the correct answer, and Add hands them to the editor model, which checks, confirms and
// appends them. A top-level window without a Qt parent; `owner` is the game window, which it is
// centred on and which Exit brings back to the front. The close box discards the window.
class QuestionEditorWindow : public QWidget, private QuestionEditorView
{
    Q_OBJECT
public:
    QuestionEditorWindow(Desktop &desktop, const QuestionFiles &files, QWidget *owner);

    // Resets the choices, shows the window centred on its owner with no category shown chosen,
    // and puts the focus in the question box.
    void load();

    const QuestionEditor &editor() const { return m_editor; }
    QPlainTextEdit *textBox(int box) const { return m_textBoxes[box]; }
    OptionButton *categoryButton(int n) const { return m_categoryButtons[n - 1]; }
    OptionButton *answerButton(int answer) const { return m_answerButtons[answer - 1]; }
    OptionButton *categorySink() const { return m_categorySink; }
    OptionButton *answerSink() const { return m_answerSink; }
    QLabel *prizeLabel(int n) const { return m_prizeLabels[n - 1]; }
    QLabel *hiddenPrizeLabel() const { return m_hiddenPrizeLabel; }
    QGroupBox *categoryGroup() const { return m_categoryGroup; }
    QGroupBox *answerGroup() const { return m_answerGroup; }
    QGroupBox *correctAnswerFrame() const { return m_correctAnswerFrame; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *instructionsButton() const { return m_instructionsButton; }
    QPushButton *exitButton() const { return m_exitButton; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTexts(const QuestionTexts &texts) override;
    void clearForm() override;
    void onExitClicked();

    QPointer<QWidget> m_owner;
    QuestionEditor m_editor;

    QLabel *m_title = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_questionCaption = nullptr;
    // A caption left behind the category group, where it is never seen.
    QLabel *m_hiddenPrizeLabel = nullptr;
    std::array<QLabel *, CategoryCount> m_prizeLabels {};
    QGroupBox *m_categoryGroup = nullptr;
    QGroupBox *m_answerGroup = nullptr;
    QGroupBox *m_correctAnswerFrame = nullptr;
    QGroupBox *m_answersFrame = nullptr;
    std::array<OptionButton *, CategoryCount> m_categoryButtons {};
    std::array<OptionButton *, 4> m_answerButtons {};
    OptionButton *m_categorySink = nullptr;
    OptionButton *m_answerSink = nullptr;
    std::array<QPlainTextEdit *, 5> m_textBoxes {}; // the question, then answers A to D
    std::array<QLineEdit *, 4> m_answerLetters {};
    QPushButton *m_addButton = nullptr;
    QPushButton *m_instructionsButton = nullptr;
    QPushButton *m_exitButton = nullptr;
};

} // namespace quizora
