#pragma once

#include <QByteArrayView>

#include <functional>
#include <optional>
#include <vector>

namespace quizora {

// Two questions are the same when their letters and digits are, ignoring case, spaces and
// punctuation. Questions are given in Windows-1252, as the category files hold them.

// A hash of what makes the question the same as another; 0 for a question without a letter or
// digit, which is never the same as another.
quint64 questionHash(QByteArrayView question);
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

    explicit QuestionIndex(QuestionOf questionOf);

    // Makes room for this many questions in all.
    void reserve(qsizetype questions);
    // Adds question `id` with its hash and text, unless the same question is there already;
    // returns the id of that one, or nothing when the question is new.
    std::optional<quint32> add(quint64 hash, quint32 id, QByteArrayView question);
    std::optional<quint32> find(quint64 hash, QByteArrayView question) const;

private:
    // The slot that holds the same question, or the free slot where it belongs.
    size_t slotOf(quint32 fingerprint, QByteArrayView question) const;
    void rehash(size_t slotCount);

    QuestionOf m_questionOf;
    // Each slot: the upper half of the hash, which also places the slot, then the id + 1;
    // 0 is a free slot.
    std::vector<quint64> m_slots;
    qsizetype m_count = 0;
};

} // namespace quizora
