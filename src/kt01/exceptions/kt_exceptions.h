// The error kinds the model raises. ErrorLogger classifies errors by these kinds to choose the
// text shown to the user, so every failure raised by our code is one of them.
#pragma once

#include <exception>

#include <QByteArray>
#include <QString>

namespace kt {

// Base of every error our code raises; carries a readable message.
class KTException : public std::exception {
public:
    explicit KTException(QString message);

    const QString& message() const { return m_message; }
    // The error's text form; the message itself unless a kind adds a prefix.
    virtual QString toString() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A value of the wrong kind (a text where an integer belongs, a failed cast).
class TypeError : public KTException {
    using KTException::KTException;
};

// Malformed text: a bad time, colour or distribution, unreadable JSON or XML.
class FormatException : public KTException {
    using KTException::KTException;
};

// Well-formed input that asks for more than a reader allows (rows, cells, attributes, inflated
// bytes); the message names the cap, so a reader that words other format errors its own way
// passes this one on as it is.
class LimitExceededException : public FormatException {
    using FormatException::FormatException;
};

// An argument that the operation does not accept.
class ArgumentError : public KTException {
    using KTException::KTException;
};

// A number or index outside its allowed range.
class RangeError : public ArgumentError {
    using ArgumentError::ArgumentError;
};

// An operation called when the object is not in a state that allows it.
class StateError : public KTException {
    using KTException::KTException;
};

// A failed file-system operation; the message carries the operating system's reason.
class FileSystemException : public KTException {
public:
    // `osErrorCode` is the operating system's error number (errno), 0 when unknown.
    explicit FileSystemException(QString message, QString path = {}, int osErrorCode = 0);
    const QString& path() const { return m_path; }
    int osErrorCode() const { return m_osErrorCode; }

private:
    QString m_path;
    int m_osErrorCode = 0;
};

class PathNotFoundException : public FileSystemException {
    using FileSystemException::FileSystemException;
};

class PathExistsException : public FileSystemException {
    using FileSystemException::FileSystemException;
};

class PathAccessException : public FileSystemException {
    using FileSystemException::FileSystemException;
};

// The text form of any caught error: our toString(), or what() of a standard exception.
QString errorText(const std::exception& error);
// The same for whatever was thrown; "unknown error" for a value that is not a std::exception.
QString errorText(const std::exception_ptr& error);

}  // namespace kt
