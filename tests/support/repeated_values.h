// Document texts of many values, for the hostile-input tests and the document benchmark: built
// as text, since a parsed value of that size is what the limits keep from being built.
#pragma once

#include <functional>

#include <QByteArray>

namespace kt::test {

// A document whose school is `open`, then `count` values made by `value(i)` joined by commas,
// then `close`.
inline QByteArray documentWithMany(
    const char* open, int count, const std::function<QByteArray(int)>& value, const char* close)
{
    QByteArray text = QByteArray(R"({"school": )") + open;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += value(i);
    }
    return text + close + "}";
}

}  // namespace kt::test
