/*
 * Holds the text conversion for floating-point values and the check behind wholeNumber.
 */
#include "kt01/services/localization/message_value.h"

#include <QLocale>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

// Leaves m_number empty, so even 3.0 makes wholeNumber raise.
MessageValue::MessageValue(double number)
    : m_text(QString::number(number, 'g', QLocale::FloatingPointShortest))
{
}

qint64 MessageValue::wholeNumber() const
{
    if (!m_number)
        throw TypeError(QStringLiteral("The message value \"%1\" is not a whole number").arg(m_text));
    return *m_number;
}

}  // namespace kt
