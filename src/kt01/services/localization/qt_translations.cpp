#include "kt01/services/localization/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kt {

namespace {

const QString kCatalogue = QStringLiteral("qtbase");

}  // namespace

QtTranslations::QtTranslations(QString folder)
    : m_folder(std::move(folder))
{
}

QtTranslations::~QtTranslations()
{
    removeCurrent();
}

QString QtTranslations::defaultFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool QtTranslations::use(const QLocale& locale)
{
    removeCurrent();
    if (locale.language() == QLocale::English)
        return false;
    // QTranslator tries the most specific name first ("qtbase_pt_BR" for Portuguese, which Qt
    // ships only for Brazil), then the language alone.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, kCatalogue, QStringLiteral("_"), m_folder))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    m_translator = std::move(translator);
    return true;
}

void QtTranslations::removeCurrent()
{
    if (!m_translator)
        return;
    QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
}

}  // namespace kt
