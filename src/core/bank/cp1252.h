#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace quizora {

// The category files hold one byte per character in Windows-1252, read and written on every
// platform alike so that a bank moves between machines unchanged.
QString fromCp1252(QByteArrayView bytes);
// Empty when the text holds a character that Windows-1252 does not define.
std::optional<QByteArray> toCp1252(const QString &text);

} // namespace quizora
