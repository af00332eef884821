#include "core/bank/fieldscanner.h"

#include <algorithm>
#include <cstring>

namespace quizora {

namespace {

    constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

    // The last CR or LF in data[from, to), or -1.
    qsizetype lastLineEnd(const char *data, qsizetype from, qsizetype to)
    {
        if (to <= from) return -1;
        // Most often the line end stands right before.
        if (data[to - 1] == '\n' || data[to - 1] == '\r') return to - 1;
#ifdef __GLIBC__
        const void *lf = memrchr(data + from, '\n', to - from);
        const qsizetype afterLf = lf ? static_cast<const char *>(lf) - data + 1 : from;
        if (const void *cr = memrchr(data + afterLf, '\r', to - afterLf))
            return static_cast<const char *>(cr) - data;
        return lf ? afterLf - 1 : -1;
#else
        for (qsizetype at = to; at > from; --at) {
            if (data[at - 1] == '\r' || data[at - 1] == '\n') return at - 1;
        }
        return -1;
#endif
    }

} // namespace

FieldScanner::FieldScanner(qsizetype textLimit)
    : m_limit(textLimit)
    , m_ended(true)
{
}

void FieldScanner::feed(QByteArrayView piece)
{
    m_data = piece.data();
    m_size = piece.size();
    m_pos = 0;
    m_nextLf = m_nextCr = m_nextComma = m_nextQuote = m_nextStar = m_noLineEndBefore = -1;
}

qsizetype FieldScanner::nextOf(qsizetype &cache, char c)
{
    if (cache < m_pos) {
        const void *hit = m_pos < m_size ? std::memchr(m_data + m_pos, c, m_size - m_pos) : nullptr;
        cache = hit ? static_cast<const char *>(hit) - m_data : m_size;
    }
    return cache;
}

void FieldScanner::startField()
{
    m_ended = false;
    m_text.resize(0);
    m_length = 0;
    m_first = 0;
    m_pendingSpaces = 0;
}

void FieldScanner::takeText(const char *bytes, qsizetype count)
{
    if (count == 0) return;
    if (m_length == 0) m_first = bytes[0];
    m_length += count;
    if (!m_keep) return;
    const qsizetype room = m_limit - m_text.size();
    if (room > 0) m_text.append(bytes, std::min(count, room));
}

void FieldScanner::takeSpaces(qint64 count)
{
    if (count == 0) return;
    m_length += count;
    if (!m_keep) return;
    const qsizetype room = m_limit - m_text.size();
    if (room > 0) m_text.append(qsizetype(std::min<qint64>(count, room)), ' ');
}

// Takes the bytes [from, to) of a field without quotes. Trailing spaces are held back until
// more text follows them, so that they never count at the field's end.
void FieldScanner::takePlain(qsizetype from, qsizetype to)
{
    if (from == to) return;
    // Without its text, only whether the field is "*" matters.
    if (!m_keep && !mayBeMarker()) return;
    qsizetype last = to;
    while (last > from && m_data[last - 1] == ' ')
        --last;
    if (last == from) {
        m_pendingSpaces += to - from;
        return;
    }
    takeSpaces(m_pendingSpaces);
    takeText(m_data + from, last - from);
    m_pendingSpaces = to - last;
}

// Passes over a byte-order mark at the start of the file; false while the piece ends before it
// is known whether there is one. Bytes that only begin a mark are the first line's text.
bool FieldScanner::takeByteOrderMark()
{
    if (m_markDone) return true;
    while (m_markMatched < 3 && m_pos < m_size && m_data[m_pos] == ByteOrderMark[m_markMatched]) {
        ++m_pos;
        ++m_markMatched;
    }
    if (m_markMatched < 3 && m_pos == m_size) return false;
    m_markDone = true;
    if (m_markMatched > 0 && m_markMatched < 3) {
        m_state = State::Plain;
        takeText(ByteOrderMark, m_markMatched);
    }
    return true;
}

bool FieldScanner::endField()
{
    const char delimiter = m_data[m_pos++];
    m_state = delimiter == ',' ? State::Leading
        : delimiter == '\r'    ? State::AfterCr
                               : State::LineStart;
    m_ended = true;
    return true;
}

// Runs the field in progress on to its delimiter; false when the piece is used up first. Each
// state jumps straight to the next byte that can end it.
bool FieldScanner::scanField()
{
    const char *data = m_data;
    while (m_pos < m_size) {
        switch (m_state) {
        case State::AfterCr:
            if (data[m_pos] == '\n') ++m_pos;
            m_state = State::LineStart;
            break;
        case State::LineStart:
        case State::Leading:
            if (data[m_pos] == ' ') {
                while (m_pos < m_size && data[m_pos] == ' ')
                    ++m_pos;
                m_state = State::Leading;
            } else if (data[m_pos] == '"') {
                ++m_pos;
                m_state = State::Quoted;
            } else {
                m_state = State::Plain;
            }
            break;
        case State::Plain: {
            const qsizetype stop = std::min(
                { nextOf(m_nextComma, ','), nextOf(m_nextCr, '\r'), nextOf(m_nextLf, '\n') });
            takePlain(m_pos, stop);
            m_pos = stop;
            if (stop < m_size) return endField();
            break;
        }
        case State::Quoted: {
            const qsizetype stop = std::min(
                { nextOf(m_nextQuote, '"'), nextOf(m_nextCr, '\r'), nextOf(m_nextLf, '\n') });
            if (m_keep || mayBeMarker()) takeText(data + m_pos, stop - m_pos);
            m_pos = stop;
            if (stop == m_size) break;
            if (data[stop] != '"') return endField();
            ++m_pos;
            m_state = State::AfterQuote;
            break;
        }
        case State::AfterQuote: {
            m_pos = std::min(
                { nextOf(m_nextComma, ','), nextOf(m_nextCr, '\r'), nextOf(m_nextLf, '\n') });
            if (m_pos < m_size) return endField();
            break;
        }
        }
    }
    return false;
}

bool FieldScanner::nextField()
{
    if (m_ended) {
        startField();
        m_keep = true;
    }
    return takeByteOrderMark() && scanField();
}

bool FieldScanner::nextMarker()
{
    for (;;) {
        if (m_ended) {
            startField();
            m_keep = false;
        }
        if (!takeByteOrderMark()) return false;
        if (m_state == State::AfterCr) {
            if (m_pos == m_size) return false;
            if (m_data[m_pos] == '\n') ++m_pos;
            m_state = State::LineStart;
        }
        // No field can be a marker before the line end that comes before the next '*', except
        // a field that already is "*"; the lines up to there are passed over whole.
        if (!isMarker()) {
            const qsizetype star = nextOf(m_nextStar, '*');
            if (m_noLineEndBefore != star) {
                const qsizetype lineEnd = lastLineEnd(m_data, m_pos, star);
                if (lineEnd >= 0) {
                    m_state = m_data[lineEnd] == '\r' ? State::AfterCr : State::LineStart;
                    m_pos = lineEnd + 1;
                    m_ended = true;
                    continue;
                }
                // Searched once: the fields up to the star need not search again.
                m_noLineEndBefore = star;
            }
        }
        // The usual marker line, a "*" alone, is taken without the general scan.
        if (m_state == State::LineStart && m_size - m_pos >= 2 && m_data[m_pos] == '*'
            && (m_data[m_pos + 1] == '\r' || m_data[m_pos + 1] == '\n')) {
            takeText(m_data + m_pos++, 1);
            return endField();
        }
        if (!scanField()) return false;
        if (isMarker()) return true;
    }
}

bool FieldScanner::finish()
{
    if (m_ended) startField();
    if (!m_markDone) {
        m_markDone = true;
        // A file that is only the start of a byte-order mark holds those bytes as its text.
        if (m_markMatched > 0) {
            m_state = State::Plain;
            takeText(ByteOrderMark, m_markMatched);
        }
    }
    if (m_state == State::LineStart || m_state == State::AfterCr) return false;
    m_state = State::LineStart;
    m_ended = true;
    return true;
}

} // namespace quizora
