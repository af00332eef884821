#include "core/bank/questionindex.h"

#include "core/bank/cp1252.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>
#define QUIZORA_SSSE3_HASH
#endif

#include <algorithm>
#include <array>
#include <cstring>

namespace quizora {

namespace {

    // Each Windows-1252 byte folded to its lower-case letter or digit, or 0 for what is ignored.
    const std::array<unsigned char, 256> &foldTable()
    {
        static const std::array<unsigned char, 256> table = [] {
            std::array<unsigned char, 256> t {};
            for (int b = 1; b < 256; ++b) {
                const char byte = static_cast<char>(b);
                const QChar c = fromCp1252(QByteArrayView(&byte, 1)).at(0);
                if (!c.isLetterOrNumber()) continue;
                const auto lower = toCp1252(QString(c.toLower()));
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

    quint64 load8(const unsigned char *p)
    {
        quint64 v;
        std::memcpy(&v, p, 8);
        return v;
    }

    // The folded bytes of a question are mixed into its hash in order, sixteen at a time, the
    // first eight and the second eight into lanes of their own so that their multiplications
    // overlap; then the last few, with their number. So the hash depends on the folded bytes
    // alone, not on where the ignored ones stood, nor on how they were gathered.
    class FoldedHash
    {
    public:
        // Mixes in the whole sixteens at the front of `folded`, which holds `held` bytes, and
        // moves the rest to the front.
        void mixIn(unsigned char *folded, qsizetype &held)
        {
            qsizetype at = 0;
            for (; at + 16 <= held; at += 16) {
                m_first = mix(m_first ^ load8(folded + at));
                m_second = mix(m_second ^ load8(folded + at + 8));
            }
            m_mixed += at;
            held -= at;
            std::memmove(folded, folded + at, size_t(held));
        }
        // After mixIn(): `folded` holds the last bytes, with room for sixteen.
        quint64 value(unsigned char *folded, qsizetype held) const
        {
            const qint64 count = m_mixed + held;
            if (count == 0) return 0;
            std::memset(folded + held, 0, size_t(16 - held));
            quint64 hash = mix(m_first ^ load8(folded) ^ (quint64(count) << 48));
            hash = mix(hash ^ m_second ^ load8(folded + 8));
            return hash ? hash : 1;
        }

    private:
        quint64 m_first = 0;
        quint64 m_second = 0;
        qint64 m_mixed = 0;
    };

} // namespace

quint64 portableQuestionHash(QByteArrayView question)
{
    const auto &table = foldTable();
    // The folded bytes are gathered without a branch on each byte, a piece of the question at
    // a time.
    constexpr qsizetype Piece = 256;
    unsigned char folded[Piece + 16];
    FoldedHash hash;
    qsizetype held = 0;
    for (qsizetype begin = 0; begin < question.size(); begin += Piece) {
        const qsizetype end = std::min(question.size(), begin + Piece);
        for (qsizetype i = begin; i < end; ++i) {
            const unsigned char f = table[static_cast<unsigned char>(question[i])];
            folded[held] = f;
            held += f != 0;
        }
        hash.mixIn(folded, held);
    }
    return hash.value(folded, held);
}

#if defined(QUIZORA_SSSE3_HASH)
namespace {

    // The same hash sixteen bytes at a time, on processors that can gather the letters and
    // digits of eight bytes with one shuffle: most questions are ASCII, and there most of the
    // work of the byte-by-byte loop goes.

    // For each mask of the bytes to keep out of eight, the shuffle that packs them at the front
    // and clears the rest.
    constexpr std::array<quint64, 256> PackShuffles = [] {
        std::array<quint64, 256> shuffles {};
        for (int mask = 0; mask < 256; ++mask) {
            quint64 shuffle = 0;
            int at = 0;
            for (int i = 0; i < 8; ++i) {
                if (mask >> i & 1) shuffle |= quint64(i) << (8 * at++);
            }
            for (; at < 8; ++at)
                shuffle |= quint64(0x80) << (8 * at);
            shuffles[mask] = shuffle;
        }
        return shuffles;
    }();

    __attribute__((target("ssse3,popcnt"))) quint64 ssse3Hash(QByteArrayView question)
    {
        // Gathered as by portableQuestionHash(), but eight bytes at a time with one shuffle.
        constexpr qsizetype Room = 512;
        unsigned char folded[Room + 16];
        FoldedHash hash;
        qsizetype held = 0;
        const char *data = question.data();
        const qsizetype size = question.size();
        for (qsizetype at = 0; at < size; at += 16) {
            __m128i bytes;
            unsigned fresh = 0xFFFF; // the bytes of `bytes` not taken yet
            if (at + 16 <= size) {
                bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
            } else if (size >= 16) {
                // The last sixteen bytes, some of which were taken already.
                bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + size - 16));
                fresh = (0xFFFF << (16 - (size - at))) & 0xFFFF;
            } else {
                alignas(16) char padded[16] = {};
                std::memcpy(padded, data, size_t(size));
                bytes = _mm_load_si128(reinterpret_cast<const __m128i *>(padded));
            }
            if (_mm_movemask_epi8(bytes) & fresh) {
                // A byte of the upper half: these sixteen are folded by the table.
                const auto &table = foldTable();
                for (qsizetype i = at; i < std::min(at + 16, size); ++i) {
                    const unsigned char f = table[static_cast<unsigned char>(data[i])];
                    folded[held] = f;
                    held += f != 0;
                }
            } else {
                // Upper-case letters are folded by one bit, which digits have set already.
                // Signed comparisons are enough, with no byte of the upper half.
                const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
                const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                    _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
                const __m128i digits = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                    _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
                const unsigned keep
                    = unsigned(_mm_movemask_epi8(_mm_or_si128(letters, digits))) & fresh;
                const unsigned low = keep & 0xFF;
                const unsigned high = keep >> 8;
                // The second half's shuffle picks from bytes 8 to 15.
                const __m128i packed = _mm_shuffle_epi8(lower,
                    _mm_set_epi64x(qint64(PackShuffles[high] | 0x0808080808080808ULL),
                        qint64(PackShuffles[low])));
                _mm_storel_epi64(reinterpret_cast<__m128i *>(folded + held), packed);
                held += __builtin_popcount(low);
                _mm_storel_epi64(
                    reinterpret_cast<__m128i *>(folded + held), _mm_srli_si128(packed, 8));
                held += __builtin_popcount(high);
            }
            if (held > Room - 16) hash.mixIn(folded, held);
        }
        hash.mixIn(folded, held);
        return hash.value(folded, held);
    }
} // namespace
#endif

quint64 questionHash(QByteArrayView question)
{
#if defined(QUIZORA_SSSE3_HASH)
    static const bool ssse3 = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    if (ssse3) return ssse3Hash(question);
#endif
    return portableQuestionHash(question);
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

void QuestionIndex::rehash(size_t slotCount)
{
    std::vector<quint64, LargeAllocator<quint64>> old(slotCount, 0);
    old.swap(m_slots);
    const size_t mask = slotCount - 1;
    for (const quint64 taken : old) {
        if (taken == 0) continue;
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
    return add(
        hash, id, [&](quint32 earlier) { return sameQuestion(m_questionOf(earlier), question); });
}

std::optional<quint32> QuestionIndex::find(quint64 hash, QByteArrayView question) const
{
    if (hash == 0 || m_slots.empty()) return std::nullopt;
    const quint64 taken = m_slots[slotOf(fingerprint(hash),
        [&](quint32 earlier) { return sameQuestion(m_questionOf(earlier), question); })];
    if (taken == 0) return std::nullopt;
    return quint32(taken) - 1;
}

} // namespace quizora
