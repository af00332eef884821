#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace quizora {

// The category files hold one byte per character in Windows-1252, read and written on every
// platform alike so that a bank moves between machines unchanged.
QString fromCp1252(QByteArrayView bytes);
// Empty when the text holds a character that Windows-1252 does not define.
std::optional<QByteArray> toCp1252(QStringView text);
// Whether Windows-1252 defines every character of the text.
bool isCp1252(QStringView text);
// The byte that stands for the character in Windows-1252, or -1 when none does.
int cp1252Byte(char16_t c);

} // namespace quizora
