/*
 * Makes the game's question view and answer fields and measures texts against them. Each measuring
 * function makes a throwaway widget with the same factory, gives it its game-window size in twips,
 * polishes it so the style and font apply, and compares the laid-out text with the room left.
 * answerFieldRoom() also serves callers with a real field.
 */
#include "app/textfit.h"

#include "app/fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <memory>

namespace quizora {

namespace {

    QFont smallFont()
    {
        return designedFont(QStringLiteral("MS Sans Serif"), 8.25);
    }

    // QLineEdit keeps this many pixels clear on each side of its text.
    constexpr int LineEditTextMargin = 2;

} // namespace

QTextEdit *createQuestionView(QWidget *parent)
{
    auto *view = new QTextEdit(parent);
    view->setFont(smallFont());
    view->setReadOnly(true);
    view->setAcceptRichText(false);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    return view;
}

QLineEdit *createAnswerField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setFont(smallFont());
    field->setAlignment(Qt::AlignCenter);
    field->setReadOnly(true);
    return field;
}

bool fitsQuestionView(const QString &question)
{
    // The view has no parent, so the unique_ptr deletes it on return.
    const std::unique_ptr<QTextEdit> view(createQuestionView(nullptr));
    view->setGeometry(toPixels(QuestionViewRect));
    // Polishing first applies the style, so the viewport's size matches the one the game shows.
    view->ensurePolished();
    view->setPlainText(question);
    QTextDocument *document = view->document();
    // Wrapping at the viewport's width makes the line count match what is shown.
    document->setTextWidth(view->viewport()->width());
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    // One pixel of slack on the height.
    return lines <= 2 && document->size().height() <= view->viewport()->height() + 1;
}

int answerFieldRoom(QLineEdit &field)
{
    // Resizes the given field, at scale 1.
    field.setGeometry(toPixels({ 0, 0, AnswerFieldWidth, AnswerFieldHeight }));
    field.ensurePolished();
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.rect = field.rect();
    option.lineWidth = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
    const QRect contents = field.style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, &field)
                               .marginsRemoved(field.textMargins());
    // A 165-pixel contents rect leaves 161 pixels for the text.
    return contents.width() - 2 * LineEditTextMargin;
}

bool fitsAnswerField(const QString &answer)
{
    const std::unique_ptr<QLineEdit> field(createAnswerField(nullptr));
    return field->fontMetrics().horizontalAdvance(answer) <= answerFieldRoom(*field);
}

} // namespace quizora
