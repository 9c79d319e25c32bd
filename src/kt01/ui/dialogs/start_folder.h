// The folder in which the document file dialogs open.
#pragma once

#include <QString>

namespace kt {

// The user's documents folder when it exists, else the home folder: never the folder the program
// happened to be started from.
QString documentStartFolder();

}  // namespace kt
