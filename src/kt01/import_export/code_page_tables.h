// The upper halves of the Windows code pages that decodeWindowsCodePage knows, generated once
// into code_page_tables.cpp by scripts/gen_code_pages.py. Only code_pages.cpp reads them.
#pragma once

#include <array>

namespace kt::code_page_tables {

// The character of byte 0x80 + i at position i; U+FFFD where the code page defines none.
extern const std::array<char16_t, 128> kCp1250;  // Central European
extern const std::array<char16_t, 128> kCp1251;  // Cyrillic
extern const std::array<char16_t, 128> kCp1252;  // Western

}  // namespace kt::code_page_tables
