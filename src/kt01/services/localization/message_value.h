// A value inserted into a message: a text as it is, a number in its ordinary text form. Messages
// whose values may be names, error texts or numbers take their values as MessageValue.
#pragma once

#include <concepts>
#include <optional>

#include <QString>

namespace kt {

class MessageValue {
public:
    MessageValue(const QString& text)
        : m_text(text)
    {
    }
    MessageValue(const char* utf8)
        : m_text(QString::fromUtf8(utf8))
    {
    }
    // Whole numbers in plain decimal: digits, a leading minus sign, no grouping.
    template <std::integral Number>
    requires(!std::same_as<Number, bool>) MessageValue(Number number)
        : m_text(QString::number(number))
        , m_number(static_cast<qint64>(number))
    {
    }
    // The shortest text that reads back as the same number ("2.5", "3").
    MessageValue(double number);

    const QString& text() const { return m_text; }
    // The value as a whole number; raises TypeError when it was not given as one.
    qint64 wholeNumber() const;

private:
    QString m_text;
    std::optional<qint64> m_number;
};

}  // namespace kt
