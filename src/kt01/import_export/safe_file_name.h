// Checks on names from users and foreign files before they become one component of a path.
#pragma once

#include <QString>

namespace kt {

// True when the name is one safe path component: not empty, at most 255 UTF-16 units, no
// separator, no control character (a bidirectional one included), and not "." or "..".
bool isSafePathComponent(const QString& name);

// A character that turns the direction of the text after it (the embeddings, overrides and
// isolates and the direction marks): in a file name it makes "Room_<RLO>gnp.exe.pdf" read as
// "Room_fdp.exe.png", so names drop it like any control character.
bool isBidiControl(QChar c);

}  // namespace kt
