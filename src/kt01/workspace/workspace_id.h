// Ids of windows and user messages: the creation time in milliseconds, as the logs and the saved
// session show it, with a process-wide sequence number so that two made in one millisecond
// still differ ("1765432100123-7").
#pragma once

#include <QString>

namespace kt {

QString nextWorkspaceId();

}  // namespace kt
