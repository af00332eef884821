#pragma once

#include <QIcon>
#include <QString>

namespace quizora {

// The application id, reverse-DNS on the project's own domain: it names the desktop entry, the
// icon and the AppStream data that the package installs, and the application to the desktop.
QString applicationId();

// The icon of the desktop entry, embedded in the program for its windows.
QIcon applicationIcon();

} // namespace quizora
