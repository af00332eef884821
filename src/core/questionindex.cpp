/*
 * Decides when two Windows-1252 questions count as the same and finds repeats among many. Hash and
 * comparison both read bytes through one folding table, so texts equal under sameQuestion always
 * hash alike. QuestionIndex probes 8-byte slots linearly, keeping only a fingerprint and an id and
 * asking the caller's function for the text to confirm a match.
 */
#include "core/questionindex.h"

#include "core/cp1252.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quizora {

namespace {

    // Each Windows-1252 byte folded to its lower-case letter or digit, or 0 for what is ignored.
    const std::array<unsigned char, 256> &foldTable()
    {
        // Byte 0 is never visited, so it folds to 0 and is skipped like punctuation.
        static const std::array<unsigned char, 256> table = [] {
            std::array<unsigned char, 256> t {};
            for (int b = 1; b < 256; ++b) {
                const char byte = static_cast<char>(b);
                const QChar c = fromCp1252(QByteArrayView(&byte, 1)).at(0);
                if (!c.isLetterOrNumber()) continue;
                const auto lower = toCp1252(QString(c.toLower()));
                // A lower-case form with no single Windows-1252 byte leaves the byte as it is.
                t[b]
                    = static_cast<unsigned char>(lower && lower->size() == 1 ? lower->at(0) : byte);
            }
            return t;
        }();
        return table;
    }

    quint64 mix(quint64 h)
    {
        h *= 0x9E3779B97F4A7C15ULL;
        return h ^ (h >> 29);
    }

    // The next folded byte of `text` from `pos`, or 0 at its end.
    unsigned char nextFolded(QByteArrayView text, qsizetype &pos)
    {
        const auto &table = foldTable();
        while (pos < text.size()) {
            if (const unsigned char folded = table[static_cast<unsigned char>(text[pos++])])
                return folded;
        }
        return 0;
    }

} // namespace

quint64 questionHash(QByteArrayView question)
{
    const auto &table = foldTable();
    // The folded bytes are gathered without a branch on each byte, a piece of the question at a
    // time, and mixed into the hash eight at a time.
    constexpr qsizetype Piece = 256;
    unsigned char folded[Piece + 8];
    quint64 hash = 0;
    qsizetype mixed = 0;
    qsizetype held = 0; // folded bytes not mixed in yet, at the front of `folded`
    for (qsizetype begin = 0; begin < question.size(); begin += Piece) {
        const qsizetype end = std::min(question.size(), begin + Piece);
        for (qsizetype i = begin; i < end; ++i) {
            const unsigned char f = table[static_cast<unsigned char>(question[i])];
            folded[held] = f;
            // Every byte is written, but only a kept one moves the end on; the next write
            // overwrites a dropped one. Eight spare bytes hold up to seven carried over plus a
            // full piece.
            held += f != 0;
        }
        qsizetype at = 0;
        for (; at + 8 <= held; at += 8) {
            quint64 word;
            std::memcpy(&word, folded + at, 8);
            hash = mix(hash ^ word);
        }
        mixed += at;
        held -= at;
        std::memmove(folded, folded + at, size_t(held));
    }
    // A question with no letter or digit, such as "?!", hashes to 0.
    if (mixed + held == 0) return 0;
    quint64 word = 0;
    std::memcpy(&word, folded, size_t(held));
    // The last 0 to 7 bytes go in zero-padded, with the folded length in the top bits; "Who?"
    // folds to the three bytes of "who" with length 3.
    hash = mix(hash ^ word ^ (quint64(mixed + held) << 48));
    // 0 stays reserved for questions that cannot be matched.
    return hash ? hash : 1;
}

bool sameQuestion(QByteArrayView a, QByteArrayView b)
{
    qsizetype i = 0;
    qsizetype k = 0;
    for (;;) {
        const unsigned char x = nextFolded(a, i);
        if (x != nextFolded(b, k)) return false;
        if (!x) return true;
    }
}

QuestionIndex::QuestionIndex(QuestionOf questionOf)
    : m_questionOf(std::move(questionOf))
{
}

size_t QuestionIndex::slotOf(quint32 fingerprint, QByteArrayView question) const
{
    const size_t mask = m_slots.size() - 1;
    // The slot count is a power of two, so masking wraps; the table is at most half full, so a
    // free slot always ends the probe.
    for (size_t slot = fingerprint & mask;; slot = (slot + 1) & mask) {
        const quint64 taken = m_slots[slot];
        if (taken == 0) return slot;
        if (quint32(taken >> 32) == fingerprint
            && sameQuestion(m_questionOf(quint32(taken) - 1), question))
            return slot;
    }
}

void QuestionIndex::rehash(size_t slotCount)
{
    std::vector<quint64> old(slotCount, 0);
    old.swap(m_slots);
    const size_t mask = slotCount - 1;
    for (const quint64 taken : old) {
        if (taken == 0) continue;
        // Old entries are all different questions, so they are reinserted by fingerprint alone,
        // without reading texts.
        size_t slot = size_t(taken >> 32) & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = taken;
    }
}

void QuestionIndex::reserve(qsizetype questions)
{
    size_t slotCount = 1024;
    while (slotCount < size_t(questions) * 2)
        slotCount *= 2;
    if (slotCount > m_slots.size()) rehash(slotCount);
}

std::optional<quint32> QuestionIndex::add(quint64 hash, quint32 id, QByteArrayView question)
{
    if (hash == 0) return std::nullopt;
    // Growth keeps the table at most half full: with 1024 slots the 513th add doubles it to 2048.
    if (size_t(m_count + 1) * 2 > m_slots.size()) reserve(m_count + 1);
    const quint32 fingerprint = quint32(hash >> 32);
    const size_t slot = slotOf(fingerprint, question);
    if (m_slots[slot] != 0) return quint32(m_slots[slot]) - 1;
    // The id is stored plus one so that id 0 never looks like a free slot.
    m_slots[slot] = (quint64(fingerprint) << 32) | (quint64(id) + 1);
    ++m_count;
    return std::nullopt;
}

std::optional<quint32> QuestionIndex::find(quint64 hash, QByteArrayView question) const
{
    // The guard keeps slotOf from indexing an empty table.
    if (hash == 0 || m_slots.empty()) return std::nullopt;
    const quint64 taken = m_slots[slotOf(quint32(hash >> 32), question)];
    if (taken == 0) return std::nullopt;
    return quint32(taken) - 1;
}

} // namespace quizora
