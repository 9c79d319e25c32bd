/*
 * Decodes bytes through a table of 128 characters, picked once by name before the loop; each byte
 * yields one character, so text and input have equal length.
 */
#include "kt01/import_export/code_pages.h"

#include <array>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/code_page_tables.h"

namespace kt {

namespace {

const std::array<char16_t, 128>* upperHalfOf(const QString& codePage)
{
    if (codePage == u"cp1250")
        return &code_page_tables::kCp1250;
    if (codePage == u"cp1251")
        return &code_page_tables::kCp1251;
    if (codePage == u"cp1252")
        return &code_page_tables::kCp1252;
    return nullptr;
}

}  // namespace

QString decodeWindowsCodePage(const QByteArray& bytes, const QString& codePage)
{
    const std::array<char16_t, 128>* upperHalf = upperHalfOf(codePage);
    if (!upperHalf)
        throw ArgumentError(QStringLiteral("Unsupported code page: ") + codePage);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        // A plain char may be signed, which would make bytes from 0x80 up negative. As unsigned,
        // 0xE9 is 233 and reads table position 105.
        const auto code = static_cast<unsigned char>(byte);
        *out++ = QChar(code < 0x80 ? char16_t(code) : (*upperHalf)[code - 0x80]);
    }
    return text;
}

}  // namespace kt
