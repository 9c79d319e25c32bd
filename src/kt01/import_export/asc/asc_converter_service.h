// Converts an aSc TimeTables XML export into a new document file. Stateless; every conversion
// creates one AscImporter and drops it afterwards.
#pragma once

#include <QByteArray>
#include <QString>

namespace kt {

class AscConverterService {
public:
    // The text of the file. The encoding is sniffed from the XML declaration in the first 200
    // bytes: a name with "1250" or "8859-2" is Windows-1250, "1251" Windows-1251, "1252",
    // "8859-1" or "ansi" Windows-1252; anything else, or none, is strict UTF-8 with Windows-1252
    // for bytes that are not valid UTF-8. One leading byte-order mark is dropped. Never raises.
    static QString _decode(const QByteArray& bytes);
};

}  // namespace kt
