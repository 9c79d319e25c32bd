// The values a method call on the file-open channel carries, and the three kinds of answer.
// Only the standard values travel: null, booleans, numbers, strings, lists and maps of them.
#pragma once

#include <QString>
#include <QVariant>

namespace kt {

// One call: a method name and one argument value.
struct MethodCall {
    QString method;
    QVariant arguments;
};

// The answer to a call: a result value, a structured error or "not implemented".
class MethodResult {
public:
    enum class Kind { Success, Error, NotImplemented };

    static MethodResult success(QVariant value = {});
    static MethodResult error(QString code, QString message, QVariant details = {});
    static MethodResult notImplemented();

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::Success; }
    bool isError() const { return m_kind == Kind::Error; }
    bool isNotImplemented() const { return m_kind == Kind::NotImplemented; }
    // The result of a success; null otherwise.
    const QVariant& value() const { return m_value; }
    const QString& errorCode() const { return m_code; }
    const QString& errorMessage() const { return m_message; }
    const QVariant& errorDetails() const { return m_details; }

private:
    Kind m_kind = Kind::NotImplemented;
    QVariant m_value;
    QString m_code;
    QString m_message;
    QVariant m_details;
};

// True when the value is one the channel carries: null, bool, integer, double, string, or a
// list or string-keyed map whose elements are such values.
bool isChannelValue(const QVariant& value);

}  // namespace kt
