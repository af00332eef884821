/*
 * Returns the application id from the QUIZORA_APP_ID macro and the icon from the embedded
 * resource.
 */
#include "app/appidentity.h"

namespace quizora {

QString applicationId()
{
    return QStringLiteral(QUIZORA_APP_ID);
}

QIcon applicationIcon()
{
    return QIcon(QStringLiteral(":/icons/quizora.svg"));
}

} // namespace quizora
