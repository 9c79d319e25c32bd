/*
 * Takes a logo from a path to checked bytes and a decoded image, and files copies under names
 * built from the school id. Storing and resolving both go through load(), which caps the file size
 * before reading and the pixel size before decoding, so one set of limits holds for both. store()
 * lets exceptions reach its caller, while resolve() logs a KTException and returns no logo. The
 * folder path is the only state a store holds, and store() is what creates the folder.
 */
#include "kt01/import_export/logo_store.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/safe_file_name.h"
#include "kt01/utils/atomic_file.h"
#include "kt01/utils/error_logger.h"

namespace kt {

namespace {

const QString kContext = QStringLiteral("LogoStore");

// The bytes of a regular file of at most the cap.
QByteArray readCapped(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw PathNotFoundException(QStringLiteral("Logo file not found: ") + path, path);
    if (!info.isFile())
        throw FormatException(QStringLiteral("The logo is not a file: ") + path);
    if (info.size() > LogoStore::kMaxFileBytes)
        throw FormatException(QStringLiteral("The logo is larger than 10 MB: ") + path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemException(QStringLiteral("Cannot read the logo: ") + file.errorString(), path);
    // The file may have grown since its size was taken, so one byte past the cap is asked for:
    // getting 10,485,761 bytes proves it too large without reading the rest.
    QByteArray bytes = file.read(LogoStore::kMaxFileBytes + 1);
    if (bytes.size() > LogoStore::kMaxFileBytes)
        throw FormatException(QStringLiteral("The logo is larger than 10 MB: ") + path);
    return bytes;
}

// Decodes the bytes, refusing before decoding an image whose size is unknown or above the cap.
ResolvedLogo decode(const QString& path, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        throw FormatException(QStringLiteral("The logo is not an image: ") + path);
    // The cap on file bytes does not bound the decoded size, as a small compressed file can unfold
    // into a huge image, so the dimensions are checked before read() allocates the pixels.
    const QSize size = reader.size();
    if (!size.isValid())
        throw FormatException(QStringLiteral("The logo's image size cannot be read: ") + path);
    if (size.width() > LogoStore::kMaxSide || size.height() > LogoStore::kMaxSide)
        throw FormatException(QStringLiteral("The logo is larger than 8192 pixels a side: ") + path);
    // Asked before read(), because format() may come back empty once the image has been consumed.
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull())
        throw FormatException(QStringLiteral("The logo cannot be decoded (%1): %2").arg(reader.errorString(), path));
    // The buffer works on `bytes` in place, so it is closed before they are moved into the result.
    buffer.close();
    return ResolvedLogo{path, std::move(bytes), image, format};
}

// The file a document's logo name stands for: a bare name in the folder, or an absolute path.
// Raises FormatException for an unsafe bare name or a path that is not absolute.
QString logoFile(const QString& folder, const QString& named)
{
    // A backslash counts as a separator on every platform, so "logos\a.png" is taken as a path and
    // refused for not being absolute.
    const bool bareName = !named.contains(QLatin1Char('/')) && !named.contains(QLatin1Char('\\'));
    if (bareName && !isSafePathComponent(named))
        throw FormatException(QStringLiteral("The logo is not a file name: ") + named);
    if (!bareName && !QDir::isAbsolutePath(named))
        throw FormatException(QStringLiteral("The logo path is not absolute: ") + named);
    return bareName ? QDir(folder).filePath(named) : QDir::cleanPath(named);
}

ResolvedLogo load(const QString& path)
{
    return decode(path, readCapped(path));
}

QString suffixFor(const QString& sourcePath, const QByteArray& format)
{
    // The suffix becomes part of a file name, so only one to eight ASCII letters or digits pass:
    // "PNG" is kept, while a source without a suffix takes the detected format.
    static const QRegularExpression safeSuffix(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const QString suffix = QFileInfo(sourcePath).suffix();
    return safeSuffix.match(suffix).hasMatch() ? suffix : QString::fromLatin1(format);
}

// The part of the current logo's name when this store made it for the same school.
std::optional<QString> partOf(const std::optional<QString>& currentLogo, qint64 schoolId)
{
    if (!currentLogo)
        return std::nullopt;
    // The school id is part of the pattern: for school 7 "school_7_3fa9c0d2b1e4.PNG" yields
    // "3fa9c0d2b1e4", for school 8 it yields nothing.
    const QRegularExpression stored(QStringLiteral("^school_%1_([0-9a-f]{12})\\.[A-Za-z0-9]{1,8}$").arg(schoolId));
    const QRegularExpressionMatch match = stored.match(*currentLogo);
    return match.hasMatch() ? std::optional<QString>(match.captured(1)) : std::nullopt;
}

// Keeps the low 48 of 64 random bits, which fit twelve hex digits, padded with zeros: 0xab becomes
// "0000000000ab". partOf() accepts only this width, in lower case.
QString newPart()
{
    return QStringLiteral("%1").arg(
        QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFULL, 12, 16, QLatin1Char('0'));
}

}  // namespace

LogoStore LogoStore::applicationStore()
{
    return LogoStore(
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("logos")));
}

LogoStore::LogoStore(QString folder)
    : m_folder(std::move(folder))
{
}

QString LogoStore::store(const QString& sourcePath, qint64 schoolId, const std::optional<QString>& currentLogo) const
{
    // The source is checked before the folder is touched, so a refused image leaves nothing
    // behind.
    const ResolvedLogo logo = load(sourcePath);
    const QString name =
        QStringLiteral("school_%1_%2.%3")
            .arg(schoolId)
            .arg(partOf(currentLogo, schoolId).value_or(newPart()), suffixFor(sourcePath, logo.format));
    if (!QDir().mkpath(m_folder))
        throw FileSystemException(QStringLiteral("Cannot create the logos folder"), m_folder);
    writeFileAtomically(QDir(m_folder).filePath(name), logo.bytes, QStringLiteral("Cannot write the logo: "));
    return name;
}

std::optional<ResolvedLogo> LogoStore::resolve(const std::optional<QString>& logoPath) const
{
    if (!logoPath || logoPath->isEmpty())
        return std::nullopt;
    try {
        return load(logoFile(m_folder, *logoPath));
    } catch (const KTException& error) {
        ErrorLogger::logWarning(kContext, QStringLiteral("No logo: ") + error.message());
        return std::nullopt;
    }
}

std::optional<QString> LogoStore::locate(const std::optional<QString>& logoPath) const
{
    if (!logoPath || logoPath->isEmpty())
        return std::nullopt;
    try {
        return logoFile(m_folder, *logoPath);
    } catch (const FormatException& error) {
        // A name no logo can have: the document was edited by hand or comes from elsewhere.
        ErrorLogger::logWarning(kContext, QStringLiteral("No logo: ") + error.message());
        return std::nullopt;
    }
}

}  // namespace kt
