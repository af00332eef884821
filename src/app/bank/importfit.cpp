#include "app/bank/importfit.h"

#include "app/textfit.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QTextEdit>
#include <QTextLayout>

namespace quizora {

namespace {

    // A text whose characters' widths add up to this much less than the room it has fits for sure:
    // kerning, the only thing that adds up differently, moves a glyph by less.
    constexpr qreal SureMargin = 3;

} // namespace

ImportTextFit::ImportTextFit()
    : m_view(createQuestionView(nullptr))
    , m_field(createAnswerField(nullptr))
    , m_questionMetrics(m_view->font())
    , m_answerMetrics(m_field->font())
    , m_advances(0x10000, -1)
{
    // Shown off the screen, so that the view lays out its viewport as in the game window.
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    m_view->setGeometry(QRect(QPoint(), toPixels(QuestionViewRect).size()));
    m_view->show();
    QTextDocument *document = m_view->document();
    m_questionFont = document->defaultFont();
    m_questionMetrics = QFontMetricsF(m_questionFont);
    m_questionOption = document->defaultTextOption();
    const qreal margin = document->documentMargin();
    m_lineWidth = m_view->viewport()->width() - 2 * margin;
    m_questionHeight = m_view->viewport()->height() - 2 * margin;
    for (const QString &lines : { QStringLiteral("Xy\nXy"), QStringLiteral("Xy") }) {
        m_view->setPlainText(lines);
        if (document->size().height() <= m_view->viewport()->height() + 1) {
            m_questionLines = lines.count(u'\n') + 1;
            break;
        }
    }
    m_view->clear();

    m_answerRoom = answerFieldRoom(*m_field);
    m_answerMetrics = m_field->fontMetrics();
}

ImportTextFit::~ImportTextFit() = default;

qreal ImportTextFit::approximateWidth(const QString &text)
{
    qreal width = 0;
    for (const QChar c : text) {
        qreal &advance = m_advances[c.unicode()];
        if (advance < 0) advance = m_questionMetrics.horizontalAdvance(c);
        width += advance;
    }
    return width;
}

bool ImportTextFit::layoutFits(const QString &question) const
{
    QTextLayout layout(question, m_questionFont);
    layout.setTextOption(m_questionOption);
    layout.beginLayout();
    int lines = 0;
    qreal height = 0;
    bool fits = true;
    for (QTextLine line = layout.createLine(); fits && line.isValid(); line = layout.createLine()) {
        line.setLineWidth(m_lineWidth);
        height += line.height();
        // A word wider than the line is not broken: it runs out of the view.
        fits = ++lines <= m_questionLines && line.naturalTextWidth() <= m_lineWidth
            && height <= m_questionHeight + 1;
    }
    layout.endLayout();
    return fits;
}

bool ImportTextFit::questionFits(const QString &question)
{
    return (m_questionLines > 0 && approximateWidth(question) <= m_lineWidth - SureMargin)
        || layoutFits(question);
}

bool ImportTextFit::answerFits(const QString &answer)
{
    // Adding up the characters' widths costs less than looking the answer up.
    if (approximateWidth(answer) <= m_answerRoom - SureMargin) return true;
    const auto known = m_answers.constFind(answer);
    if (known != m_answers.cend()) return *known;
    const bool fits = m_answerMetrics.horizontalAdvance(answer) <= m_answerRoom;
    m_answers.insert(answer, fits);
    return fits;
}

QString ImportTextFit::misfit(const QuestionTexts &texts)
{
    // The game shows the texts without the spaces around them.
    if (!questionFits(texts[0].trimmed()))
        return QStringLiteral("the question would not fit in two lines of the game's question box");
    for (int i = 1; i <= 4; ++i) {
        if (!answerFits(texts[i].trimmed()))
            return QStringLiteral("answer %1 would not fit on the one line of its box in the game")
                .arg(QChar(char16_t(u'A' + i - 1)));
    }
    return {};
}

} // namespace quizora
