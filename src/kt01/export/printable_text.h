// The text every export prints: a name or a cell text with what no reader can see taken out.
// Control characters (a pasted terminal colour "\x1b[31m", a stray NUL or bell, DEL and the C1
// range) print as empty boxes in a PDF and vanish or break a workbook or a web page, so the PDF
// pages, the workbook and the web bundle all pass their texts through this one function and say
// the same thing. Line breaks stay (a cell's lines are separated by "\n"); a carriage return
// before one is dropped, a lone one and a tab become a line break and a space.
#pragma once

#include <QString>

namespace kt {

// The text without control characters, unpaired surrogates and the noncharacters U+FFFE and
// U+FFFF; "\n" kept, "\r\n" made "\n", a lone "\r" made "\n", a tab made a space. Most texts hold
// nothing to change and are handed back as they are.
QString printableText(const QString& text);

}  // namespace kt
