/*
 * Scans the text once and returns it as it stands when nothing needs changing; otherwise a loop
 * copies surrogate pairs whole and lets printed() replace or drop each other character.
 */
#include "kt01/export/printable_text.h"

#include <algorithm>

namespace kt {

namespace {

// Tab and carriage return count as well, which sends a text holding them into the loop. So does a
// paired surrogate, though the loop then keeps it.
bool isUnprintable(QChar c)
{
    const char16_t u = c.unicode();
    return (c.category() == QChar::Other_Control && u != u'\n') || c.isSurrogate() || u == 0xFFFE || u == 0xFFFF;
}

// The character as it is printed; a null character when it is dropped.
QChar printed(const QString& text, qsizetype index)
{
    const QChar c = text[index];
    if (c == u'\t')
        return QLatin1Char(' ');
    if (c == u'\r') {
        const bool beforeNewline = index + 1 < text.size() && text[index + 1] == u'\n';
        return beforeNewline ? QChar() : QChar(u'\n');
    }
    return isUnprintable(c) ? QChar() : c;
}

}  // namespace

QString printableText(const QString& text)
{
    if (std::none_of(text.begin(), text.end(), isUnprintable))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text[index];
        // Has to come before printed(), which would drop both halves of a pair.
        if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
            result += c;
            result += text[++index];
            continue;
        }
        if (const QChar shown = printed(text, index); !shown.isNull())
            result += shown;
    }
    return result;
}

}  // namespace kt
