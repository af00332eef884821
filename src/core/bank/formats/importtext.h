#pragma once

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

} // namespace quizora
