// Decoding of the single-byte Windows code pages that foreign timetable files are written in.
// Qt and ICU map the bytes these code pages leave undefined in different ways, so the tables
// are our own, generated once from the published code pages.
#pragma once

#include <QByteArray>
#include <QString>

namespace kt {

// One character per byte: bytes below 0x80 are ASCII, the others come from the code page "cp1250",
// "cp1251" or "cp1252" (exact, lower case), U+FFFD where it defines none. Raises ArgumentError
// "Unsupported code page: <name>" for any other name, before reading a byte.
QString decodeWindowsCodePage(const QByteArray& bytes, const QString& codePage);

}  // namespace kt
