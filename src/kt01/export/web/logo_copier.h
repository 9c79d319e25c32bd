// Puts the school's logo into a web timetable bundle as logo.png, logo.jpg or logo.svg, or the
// built-in logo when the school names none. Logos are found and checked by the LogoStore: a
// logo that does not decode as an image, or of another kind, gives no logo at all. Problems
// never fail the export; they are reported on the console. The export orchestrator owns one.
#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/import_export/logo_store.h"

namespace kt {

class School;

class LogoCopier {
public:
    explicit LogoCopier(LogoStore logos = LogoStore::applicationStore(),
        QString fallbackLogo = QStringLiteral(":/assets/media/logo_transparent.png"));

    // The logo's file name inside the bundle, or none. Never raises.
    QCoro::Task<std::optional<QString>> copyLogo(QString exportPath, const School& school) const;

private:
    std::optional<QString> copySchoolLogo(const QString& exportPath, const std::optional<QString>& logoPath) const;
    std::optional<QString> copyFallbackLogo(const QString& exportPath) const;

    LogoStore m_logos;
    QString m_fallbackLogo;
};

}  // namespace kt
