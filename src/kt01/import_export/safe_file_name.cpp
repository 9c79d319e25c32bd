/*
 * Judges a name one UTF-16 unit at a time; a single refused character rejects the whole name, and
 * nothing is repaired.
 */
#include "kt01/import_export/safe_file_name.h"

namespace kt {

bool isSafePathComponent(const QString& name)
{
    constexpr qsizetype kMaxLength = 255;
    if (name.isEmpty() || name.size() > kMaxLength)
        return false;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control || isBidiControl(c))
            return false;
    }
    return true;
}

bool isBidiControl(QChar c)
{
    switch (c.direction()) {
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    // These marks share their direction class with ordinary letters (U+200E is left-to-right, like
    // "a"), so they are told apart by code point; matching the class would refuse the letters too.
    default:
        // The left-to-right, right-to-left and Arabic letter marks.
        return c.unicode() == 0x200E || c.unicode() == 0x200F || c.unicode() == 0x061C;
    }
}

}  // namespace kt
