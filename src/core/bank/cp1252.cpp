#include "core/bank/cp1252.h"

#include <array>

namespace quizora {

namespace {

    // Code points of the bytes 0x80 to 0x9F; the rest of the code page is Latin-1. The five bytes
    // the code page leaves undefined map to the C1 controls of the same value, as Windows does.
    // clang-format off
constexpr std::array<char16_t, 32> high = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
    // clang-format on

} // namespace

QString fromCp1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return text;
}

int cp1252Byte(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    // The undefined bytes read as C1 controls, but no text is written as one.
    if (u < 0xA0) return -1;
    for (int i = 0; i < int(high.size()); ++i) {
        if (high[i] == u) return 0x80 + i;
    }
    return -1;
}

bool isCp1252(QStringView text)
{
    for (const QChar ch : text) {
        if (cp1252Byte(ch.unicode()) < 0) return false;
    }
    return true;
}

std::optional<QByteArray> toCp1252(QStringView text)
{
    // One byte for each character; written through a pointer, as an import converts every text
    // of tens of thousands of questions.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar ch : text) {
        const int b = cp1252Byte(ch.unicode());
        if (b < 0) return std::nullopt;
        *out++ = static_cast<char>(b);
    }
    return bytes;
}

} // namespace quizora
