#pragma once

#include "core/bank/formats/importformats.h"

#include <QStringView>

namespace quizora {

// The lines of a text, each without its line end: CR LF, a lone CR or a lone LF. A text that
// ends with a line end has no empty line after it.
class TextLines
{
public:
    explicit TextLines(QStringView text)
        : m_text(text)
    {
    }

    class iterator
    {
    public:
        iterator(QStringView text, qsizetype pos)
            : m_text(text)
            , m_pos(pos)
        {
            find();
        }
        QStringView operator*() const { return m_text.sliced(m_pos, m_end - m_pos); }
        iterator &operator++()
        {
            m_pos = m_next;
            find();
            return *this;
        }
        bool operator==(const iterator &other) const { return m_pos == other.m_pos; }

    private:
        void find()
        {
            m_end = m_pos;
            while (m_end < m_text.size() && m_text[m_end] != u'\n' && m_text[m_end] != u'\r')
                ++m_end;
            m_next = m_end;
            if (m_next < m_text.size()) {
                const bool crLf = m_text[m_next] == u'\r' && m_next + 1 < m_text.size()
                    && m_text[m_next + 1] == u'\n';
                m_next += crLf ? 2 : 1;
            }
        }

        QStringView m_text;
        qsizetype m_pos;
        qsizetype m_end = 0;
        qsizetype m_next = 0;
    };

    iterator begin() const { return iterator(m_text, 0); }
    iterator end() const { return iterator(m_text, m_text.size()); }

private:
    QStringView m_text;
};

enum class TextEncoding { Utf8, Cp1252, Utf16Le, Utf16Be };

struct FileEncoding
{
    TextEncoding encoding = TextEncoding::Utf8;
    qsizetype bom = 0; // the length of the byte-order mark at the start
    QString error; // why the file has no one encoding; empty when it has
};

// The encoding of a file as a whole, as decodeImportText() decides it.
FileEncoding fileEncoding(QByteArrayView bytes);

// "the question is longer than 65536 characters"
inline QString overlongText(QLatin1String name)
{
    return QStringLiteral("%1 is longer than %2 characters").arg(name).arg(MaxImportTextLength);
}

// Adds `part` to `text`, after a space when `text` has something already. A text that would grow
// over MaxImportTextLength is left as it was and gives the item its problem, once: so no
// overlong text is ever held. False when the text is overlong.
inline bool addText(ImportItem &item, QString &text, QStringView part, QLatin1String name)
{
    const qsizetype joined = text.isEmpty() ? part.size() : text.size() + 1 + part.size();
    if (joined > MaxImportTextLength) {
        if (item.problem.isEmpty()) item.problem = overlongText(name);
        return false;
    }
    if (!text.isEmpty()) text += QLatin1Char(' ');
    text += part;
    return true;
}

} // namespace quizora
