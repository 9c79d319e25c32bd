/*
 * Builds the three kinds of answer and decides by exact type id which values may travel,
 * descending through lists and maps to their elements.
 */
#include "channel/method_result.h"

#include <algorithm>

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace kt {

MethodResult MethodResult::success(QVariant value)
{
    MethodResult result;
    result.m_kind = Kind::Success;
    result.m_value = std::move(value);
    return result;
}

MethodResult MethodResult::error(QString code, QString message, QVariant details)
{
    MethodResult result;
    result.m_kind = Kind::Error;
    result.m_code = std::move(code);
    result.m_message = std::move(message);
    result.m_details = std::move(details);
    return result;
}

MethodResult MethodResult::notImplemented()
{
    // A default-constructed result already has the kind NotImplemented.
    return MethodResult();
}

bool isChannelValue(const QVariant& value)
{
    // An invalid QVariant is how null travels, so it passes.
    if (!value.isValid())
        return true;
    switch (value.typeId()) {
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QStringList:
        return true;
    // An empty list passes, while one bad element at any depth refuses the whole value: a list of
    // 1 and a map holding a QByteArray fails, because the map's own check returns false.
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return std::all_of(list.cbegin(), list.cend(), isChannelValue);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.cbegin(), map.cend(), isChannelValue);
    }
    default:
        return false;
    }
}

}  // namespace kt
