/*
 * Chooses between the school's logo and the built-in one, and writes the chosen bytes into the
 * bundle with writeBundleFile. The built-in logo is used only when the store locates no file or
 * the located file does not exist. Once a file is found, an unaccepted extension, a refusal by the
 * store or a failed write gives no logo, not the built-in one.
 */
#include "kt01/export/web/logo_copier.h"

#include <QFile>
#include <QFileInfo>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/export/web/json_generator.h"
#include "kt01/objects/school.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

// The bundle's extension for a logo file, from its name; none for a kind the bundle does not take.
std::optional<QString> bundleExtension(const QString& path)
{
    // Lower-casing makes the match ignore case, and both JPEG spellings share one ending:
    // Crest.JPEG becomes logo.jpg.
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".png")))
        return QStringLiteral(".png");
    if (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg")))
        return QStringLiteral(".jpg");
    if (lower.endsWith(QLatin1String(".svg")))
        return QStringLiteral(".svg");
    return std::nullopt;
}

}  // namespace

LogoCopier::LogoCopier(LogoStore logos, QString fallbackLogo)
    : m_logos(std::move(logos))
    , m_fallbackLogo(std::move(fallbackLogo))
{
}

QCoro::Task<std::optional<QString>> LogoCopier::copyLogo(QString exportPath, const School& school) const
{
    const std::optional<QString> logoPath = school.logoPath();
    const std::optional<QString> source = m_logos.locate(logoPath);
    // The empty result is tested first because the second test dereferences it.
    if (!source || !QFileInfo::exists(*source))
        co_return copyFallbackLogo(exportPath);
    co_return copySchoolLogo(exportPath, logoPath);
}

std::optional<QString> LogoCopier::copySchoolLogo(
    const QString& exportPath, const std::optional<QString>& logoPath) const
{
    // Relies on copyLogo having located the file, as the result is dereferenced untested. The
    // extension is checked first, so another kind of file returns before the store is asked for
    // its bytes.
    const std::optional<QString> extension = bundleExtension(*m_logos.locate(logoPath));
    if (!extension)
        return std::nullopt;
    // The store refuses (with a warning) a file that is no image within its caps.
    const std::optional<ResolvedLogo> logo = m_logos.resolve(logoPath);
    if (!logo)
        return std::nullopt;
    const QString name = QStringLiteral("logo") + *extension;
    try {
        writeBundleFile(exportPath + QLatin1Char('/') + name, logo->bytes);
        return name;
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("Warning: Failed to copy logo: ") + fileErrorText(error));
        return std::nullopt;
    }
}

std::optional<QString> LogoCopier::copyFallbackLogo(const QString& exportPath) const
{
    // The name is fixed, whatever file m_fallbackLogo points to.
    const QString name = QStringLiteral("logo.png");
    try {
        QFile resource(m_fallbackLogo);
        // Thrown inside the try so that a failed open ends like a failed write: a warning with the
        // path, and no logo.
        if (!resource.open(QIODevice::ReadOnly))
            throw FileSystemException(resource.errorString(), m_fallbackLogo);
        writeBundleFile(exportPath + QLatin1Char('/') + name, resource.readAll());
        return name;
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("Warning: Failed to load bundled logo: ") + fileErrorText(error));
        return std::nullopt;
    }
}

}  // namespace kt
