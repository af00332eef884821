/*
 * Turns HTML and Markdown snippets into plain one-line text for quiz items, and tells whether HTML
 * holds an image. scanHtml reads HTML in one pass, decoding character references into a PlainText
 * and handing each tag's kind to a callback. htmlToText makes block tags break words and stress
 * tags mark stressed stretches, while htmlHasImage runs the same scan with no output.
 * markdownToText pairs emphasis markers itself and feeds the same PlainText. PlainText collapses
 * white space as characters arrive, and when the text is taken it writes negation words inside
 * stressed stretches in capitals, so "<b>not</b> true" reads "NOT true".
 */
#include "core/bank/formats/importformats.h"

#include <libxml/HTMLparser.h>

#include <array>
#include <vector>

namespace quizora {

namespace {

    // The longest character reference name looked at; HTML's are shorter.
    constexpr qsizetype MaxReferenceLength = 32;

    // A half-open range [begin, end) of positions in PlainText's text.
    struct Span
    {
        qsizetype begin;
        qsizetype end;
    };

    // Builds plain text with runs of white space made one space and none at the ends, keeping
    // the stretches that were stressed.
    class PlainText
    {
    public:
        explicit PlainText(qsizetype size) { m_text.reserve(size); }

        void append(QChar c)
        {
            // White space is never written at once: it only sets a pending space, and only once
            // some text exists. Leading and trailing white space vanish, and "  a \n b " becomes
            // "a b".
            if (c.isSpace()) {
                m_space = !m_text.isEmpty();
                return;
            }
            if (m_space) m_text += QLatin1Char(' ');
            m_space = false;
            m_text += c;
        }
        void append(char32_t c)
        {
            // A character beyond the Basic Multilingual Plane is added as its two surrogate
            // halves.
            if (QChar::requiresSurrogates(c)) {
                append(QChar(QChar::highSurrogate(c)));
                append(QChar(QChar::lowSurrogate(c)));
            } else {
                append(QChar(char16_t(c)));
            }
        }
        // Marks a word break, as a block tag does, without adding a character.
        void space() { m_space = !m_text.isEmpty(); }

        void stress(bool on)
        {
            // Stress nests. Only the outermost opening records where the stretch begins, and only
            // its matching closing stores the span; a closing with nothing open is ignored.
            if (on && m_stressDepth++ == 0) m_stressBegin = position();
            if (!on && m_stressDepth > 0 && --m_stressDepth == 0)
                m_stressed.push_back({ m_stressBegin, m_text.size() });
        }

        // The text, with the negations of its stressed stretches in capitals.
        QString take()
        {
            // Ends one still-open level, so a stretch left unclosed to the end is still
            // capitalised.
            stress(false);
            for (const Span &span : m_stressed)
                capitaliseNegations(span);
            return std::move(m_text);
        }

    private:
        // Counts a pending space, so a stretch begins at the character that will follow the space
        // rather than at the space.
        qsizetype position() const { return m_text.size() + (m_space ? 1 : 0); }

        static bool isNegation(QStringView word)
        {
            static constexpr std::array<const char16_t *, 14> Negations
                = { u"not", u"never", u"except", u"no", u"none", u"nor", u"neither", u"least",
                      u"false", u"incorrect", u"untrue", u"cannot", u"without", u"nothing" };
            for (const char16_t *negation : Negations) {
                if (word.compare(QStringView(negation), Qt::CaseInsensitive) == 0) return true;
            }
            // Besides the listed words, any word longer than three characters that ends in "n't"
            // counts, such as "don't" or "isn't".
            return word.size() > 3 && word.endsWith(u"n't", Qt::CaseInsensitive);
        }

        void capitaliseNegations(Span span)
        {
            // Clamped, so a stretch that begins after the last character touches nothing.
            span.end = std::min(span.end, m_text.size());
            // Words are runs of letters and apostrophes, so "can't" is one word.
            const auto inWord = [](QChar c) { return c.isLetter() || c == u'\''; };
            for (qsizetype i = span.begin; i < span.end;) {
                if (!inWord(m_text[i])) {
                    ++i;
                    continue;
                }
                qsizetype end = i;
                while (end < span.end && inWord(m_text[end]))
                    ++end;
                if (isNegation(QStringView(m_text).sliced(i, end - i))) {
                    // Each character is raised on its own, so the text keeps its length and the
                    // other spans stay valid.
                    for (qsizetype k = i; k < end; ++k)
                        m_text[k] = m_text[k].toUpper();
                }
                i = end;
            }
        }

        QString m_text;
        bool m_space = false;
        int m_stressDepth = 0;
        qsizetype m_stressBegin = 0;
        std::vector<Span> m_stressed;
    };

    bool isAsciiLetter(QChar c)
    {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    }

    // The character a reference names ("amp", "#233", "#x2019"), or 0.
    char32_t referenced(QStringView name)
    {
        // "#" starts a numeric reference, decimal or, with "x", hexadecimal. Up to eight digits
        // are read, and zero, surrogate code points and values above U+10FFFF give 0, so the "&"
        // stays text.
        if (name.startsWith(u'#')) {
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            const QStringView digits = name.sliced(hex ? 2 : 1);
            if (digits.isEmpty() || digits.size() > 8) return 0;
            bool ok = false;
            const uint value = digits.toUInt(&ok, hex ? 16 : 10);
            if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000))
                return 0;
            return value;
        }
        if (name == u"apos") return u'\''; // XML's, which HTML 4 lacks
        // takeReference passes names of at most MaxReferenceLength characters, so a name and its
        // closing NUL fit here.
        char ascii[MaxReferenceLength + 1];
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (name[i].unicode() > 0x7F) return 0;
            ascii[i] = char(name[i].unicode());
        }
        ascii[name.size()] = 0;
        // Other names are looked up in libxml2's table of HTML entities; a non-ASCII name or an
        // unknown one gives 0.
        const htmlEntityDesc *entity = htmlEntityLookup(reinterpret_cast<const xmlChar *>(ascii));
        return entity ? entity->value : 0;
    }

    // Decodes the character reference at text[at] ('&') into `out`; the position after it, or
    // `at` when there is none there. Looks at most MaxReferenceLength characters ahead.
    qsizetype takeReference(QStringView text, qsizetype at, PlainText &out)
    {
        qsizetype end = at + 1;
        // The ";" must come before this limit, which caps the name at MaxReferenceLength
        // characters.
        const qsizetype limit = std::min(text.size(), at + 2 + MaxReferenceLength);
        while (end < limit && (text[end].isLetterOrNumber() || text[end] == u'#')
            && text[end].unicode() < 0x80)
            ++end;
        // With no closing ";", an empty name as in "&;", or an unknown name, nothing is taken and
        // the caller writes the "&" as a plain character. For "&amp;x" at 0 the name is "amp", and
        // 5 is returned.
        if (end >= limit || text[end] != u';' || end == at + 1) return at;
        const char32_t c = referenced(text.sliced(at + 1, end - at - 1));
        if (c == 0) return at;
        out.append(c);
        return end + 1;
    }

    enum class TagKind { Other, Block, Stress, Image };

    TagKind tagKind(QStringView name)
    {
        static constexpr std::array<const char16_t *, 5> Stress
            = { u"b", u"strong", u"i", u"em", u"u" };
        static constexpr std::array<const char16_t *, 22> Blocks = { u"br", u"p", u"div", u"li",
            u"ul", u"ol", u"tr", u"td", u"th", u"table", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6",
            u"hr", u"blockquote", u"pre", u"dd", u"dt", u"section" };
        // Names match without case.
        for (const char16_t *tag : Stress) {
            if (name.compare(QStringView(tag), Qt::CaseInsensitive) == 0) return TagKind::Stress;
        }
        for (const char16_t *tag : Blocks) {
            if (name.compare(QStringView(tag), Qt::CaseInsensitive) == 0) return TagKind::Block;
        }
        if (name.compare(u"img", Qt::CaseInsensitive) == 0) return TagKind::Image;
        return TagKind::Other;
    }

    // Reads HTML once from start to end. A search for the end of a tag or comment that fails is
    // remembered, so that no later one repeats it: the time stays linear in the length.
    template<typename OnTag> void scanHtml(QStringView html, PlainText *out, OnTag onTag)
    {
        // Each flag is sound because a search that finds no ">" or "-->" from one position finds
        // none from any later one.
        bool noTagEnd = false;
        bool noCommentEnd = false;
        for (qsizetype i = 0; i < html.size(); ++i) {
            const QChar c = html[i];
            // References are decoded only when there is output; htmlHasImage needs the tags alone.
            if (c == u'&' && out) {
                const qsizetype next = takeReference(html, i, *out);
                if (next != i) {
                    i = next - 1;
                    continue;
                }
            }
            // A "<" starts a tag only before an ASCII letter, "/" or "!", so "a < b" and "x<3"
            // stay text.
            const bool tagStart = c == u'<' && i + 1 < html.size()
                && (isAsciiLetter(html[i + 1]) || html[i + 1] == u'/' || html[i + 1] == u'!');
            if (!tagStart) {
                if (out) out->append(c);
                continue;
            }
            // A comment is skipped whole, to its "-->". An unclosed one falls through and is
            // treated as a tag that ends at the next ">".
            if (html.sliced(i).startsWith(u"<!--")) {
                const qsizetype end = noCommentEnd ? -1 : html.indexOf(u"-->", i + 4);
                if (end >= 0) {
                    i = end + 2;
                    continue;
                }
                noCommentEnd = true;
            }
            const qsizetype end = noTagEnd ? -1 : html.indexOf(u'>', i + 1);
            // With no ">" left, the "<" is ordinary text.
            if (end < 0) {
                noTagEnd = true;
                if (out) out->append(c);
                continue;
            }
            // The name is the letters and digits after "<" or "</", so "<!DOCTYPE html>" has an
            // empty name and counts as Other. Attributes are passed over with the rest of the tag.
            const bool closing = html[i + 1] == u'/';
            qsizetype nameEnd = i + (closing ? 2 : 1);
            while (nameEnd < end && (html[nameEnd].isLetterOrNumber()))
                ++nameEnd;
            const qsizetype nameBegin = i + (closing ? 2 : 1);
            onTag(tagKind(html.sliced(nameBegin, nameEnd - nameBegin)), closing);
            // Jumps to the ">", so nothing inside a tag reaches the output.
            i = end;
        }
    }

} // namespace

QString htmlToText(QStringView html)
{
    PlainText out(html.size());
    scanHtml(html, &out, [&](TagKind kind, bool closing) {
        // Block tags break words whether opening or closing, so "<p>a</p><p>b</p>" reads "a b".
        if (kind == TagKind::Block) out.space();
        if (kind == TagKind::Stress) out.stress(!closing);
    });
    return out.take();
}

bool htmlHasImage(QStringView html)
{
    bool image = false;
    // Any img tag counts, even a closing one.
    scanHtml(html, nullptr, [&](TagKind kind, bool) { image = image || kind == TagKind::Image; });
    return image;
}

QString markdownToText(QStringView markdown)
{
    // Markers: "**", "__", "*", "_". An opening one is followed by a non-space, a closing one
    // follows a non-space; "_" must stand at the edge of a word, so snake_case stays.
    struct Open
    {
        // The position of the matching closing marker.
        qsizetype close;
        // Kinds are 0 for "**", 1 for "__", 2 for "*" and 3 for "_"; the first two are two
        // characters wide.
        int kind;
    };
    const auto kindAt = [&](qsizetype i) {
        const QChar c = markdown[i];
        if (c != u'*' && c != u'_') return -1;
        const bool twice = i + 1 < markdown.size() && markdown[i + 1] == c;
        // A doubled character is read as one double marker, so "**" is kind 0 and never two kind-2
        // markers.
        return (c == u'*' ? 0 : 1) + (twice ? 0 : 2);
    };
    const auto width = [](int kind) { return kind < 2 ? 2 : 1; };
    const auto wordChar = [&](qsizetype i) {
        return i >= 0 && i < markdown.size() && markdown[i].isLetterOrNumber();
    };
    const auto closes = [&](qsizetype i, int kind) {
        if (kindAt(i) != kind || i == 0 || markdown[i - 1].isSpace()) return false;
        // A double marker followed by a third like character does not close, and a single "*"
        // right after another "*" is the end of a double, not a closer.
        if (kind < 2 && i + 2 < markdown.size() && markdown[i + 2] == markdown[i]) return false;
        if (kind == 2 && i > 0 && markdown[i - 1] == u'*') return false;
        return markdown[i] == u'*' || !wordChar(i + width(kind));
    };

    // "a **not** b" opens at 2, finds its closer at 7, and comes out as "a NOT b".
    PlainText out(markdown.size());
    std::vector<Open> open; // at most one of each kind
    // For each kind, openers before this position are not tried, because an earlier search up to
    // it found no closer.
    std::array<qsizetype, 4> noCloseBefore { -1, -1, -1, -1 };
    for (qsizetype i = 0; i < markdown.size();) {
        // Reaching the innermost emphasis's closer skips the marker and ends the stress.
        if (!open.empty() && open.back().close == i) {
            i += width(open.back().kind);
            open.pop_back();
            out.stress(false);
            continue;
        }
        const int kind = kindAt(i);
        const qsizetype w = kind < 0 ? 1 : width(kind);
        const bool opens = kind >= 0 && i + w < markdown.size() && !markdown[i + w].isSpace()
            && (markdown[i] == u'*' || !wordChar(i - 1)) && i >= noCloseBefore[kind]
            && std::none_of(
                open.begin(), open.end(), [&](const Open &o) { return o.kind == kind; });
        if (opens) {
            // A closer is sought only before the enclosing emphasis closes, so emphases nest and
            // never cross.
            const qsizetype bound = open.empty() ? markdown.size() : open.back().close;
            // The search starts one character past the marker, so an emphasis holds at least one
            // character.
            qsizetype close = i + w + 1;
            while (close < bound && !closes(close, kind))
                ++close;
            if (close < bound) {
                open.push_back({ close, kind });
                out.stress(true);
                i += w;
                continue;
            }
            // Later openers of this kind before the bound would search the same stretch and fail,
            // so they are skipped; this keeps the time linear.
            noCloseBefore[kind] = bound;
        }
        // Unmatched markers, like every other character, are written as they are.
        for (qsizetype k = 0; k < w; ++k)
            out.append(markdown[i + k]);
        i += w;
    }
    return out.take();
}

} // namespace quizora
