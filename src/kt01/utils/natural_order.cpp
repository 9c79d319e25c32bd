#include "kt01/utils/natural_order.h"

#include <QCollator>
#include <QLocale>

namespace kt {

namespace {

// One collator per thread, made again when the interface language changes.
const QCollator& naturalCollator()
{
    thread_local QCollator collator;
    thread_local QString localeName;
    thread_local bool made = false;
    QLocale locale;
    // The C locale compares code units and ignores the numeric mode: English rules stand in.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    if (!made || localeName != locale.name()) {
        collator = QCollator(locale);
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        localeName = locale.name();
        made = true;
    }
    return collator;
}

}  // namespace

int compareNatural(const QString& a, const QString& b)
{
    return naturalCollator().compare(a, b);
}

QCollatorSortKey naturalSortKey(const QString& text)
{
    return naturalCollator().sortKey(text);
}

}  // namespace kt
