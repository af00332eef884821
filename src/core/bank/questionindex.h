#pragma once

#include "core/bank/largememory.h"

#include <QByteArrayView>

#include <concepts>
#include <functional>
#include <optional>
#include <vector>

namespace quizora {

// Two questions are the same when their letters and digits are, ignoring case, spaces and
// punctuation. Questions are given in Windows-1252, as the category files hold them.

// A hash of what makes the question the same as another; 0 for a question without a letter or
// digit, which is never the same as another.
quint64 questionHash(QByteArrayView question);
// The same hash computed byte by byte, as on a processor for which questionHash() has no faster
// way.
quint64 portableQuestionHash(QByteArrayView question);
bool sameQuestion(QByteArrayView a, QByteArrayView b);

// The questions of a bank by their hash, to find the same question asked twice. Questions are
// known by numbers that the caller gives them, and the caller keeps their texts: the index holds
// 8 bytes a question, so that a bank of half a million questions stays in the processor's cache
// as far as it can.
class QuestionIndex
{
public:
    // Gives the text of question `id`, for any id added before.
    using QuestionOf = std::function<QByteArrayView(quint32 id)>;

    // Without `questionOf`, only the second form of add() can be used.
    explicit QuestionIndex(QuestionOf questionOf = {});

    // Makes room for this many questions in all.
    void reserve(qsizetype questions);
    // Adds question `id` with its hash and text, unless the same question is there already;
    // returns the id of that one, or nothing when the question is new.
    std::optional<quint32> add(quint64 hash, quint32 id, QByteArrayView question);
    // The same for a caller that tells itself whether question `id` is the same as the one
    // added, by `isSame(id)`: one that can often tell without the texts.
    template<std::predicate<quint32> IsSame>
    std::optional<quint32> add(quint64 hash, quint32 id, const IsSame &isSame);
    std::optional<quint32> find(quint64 hash, QByteArrayView question) const;

    // Asks the processor for the slot where a question of this hash belongs, some time before
    // adding it: the slots of a large bank spread far beyond its caches.
    void prefetch(quint64 hash) const
    {
#if defined(__GNUC__)
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[fingerprint(hash) & (m_slots.size() - 1)]);
#else
        Q_UNUSED(hash);
#endif
    }

private:
    static quint32 fingerprint(quint64 hash)
    {
        return quint32(hash >> 32);
    }
    // The slot that holds the same question, or the free slot where it belongs.
    template<class IsSame> size_t slotOf(quint32 fingerprint, const IsSame &isSame) const;
    void rehash(size_t slotCount);

    QuestionOf m_questionOf;
    // Each slot: the upper half of the hash, which also places the slot, then the id + 1;
    // 0 is a free slot.
    std::vector<quint64, LargeAllocator<quint64>> m_slots;
    qsizetype m_count = 0;
};

template<class IsSame> size_t QuestionIndex::slotOf(quint32 fingerprint, const IsSame &isSame) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = fingerprint & mask;; slot = (slot + 1) & mask) {
        const quint64 taken = m_slots[slot];
        if (taken == 0) return slot;
        if (quint32(taken >> 32) == fingerprint && isSame(quint32(taken) - 1)) return slot;
    }
}

template<std::predicate<quint32> IsSame>
std::optional<quint32> QuestionIndex::add(quint64 hash, quint32 id, const IsSame &isSame)
{
    if (hash == 0) return std::nullopt;
    if (size_t(m_count + 1) * 2 > m_slots.size()) reserve(m_count + 1);
    const size_t slot = slotOf(fingerprint(hash), isSame);
    if (m_slots[slot] != 0) return quint32(m_slots[slot]) - 1;
    m_slots[slot] = (quint64(fingerprint(hash)) << 32) | (quint64(id) + 1);
    ++m_count;
    return std::nullopt;
}

} // namespace quizora
