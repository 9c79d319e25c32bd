// Qt's own texts (the file dialog's "Look in", the message box's buttons, a line edit's context
// menu) in the interface language: the translation Qt ships for its base module, installed into
// the running application and replaced at each change of language. Without a translation for a
// language (Estonian, or a machine without the translations package) Qt's texts stay English.
// Owned by the application's root widget; needs a running QCoreApplication.
#pragma once

#include <memory>

#include <QLocale>
#include <QString>

class QTranslator;

namespace kt {

class QtTranslations {
public:
    // Reads the translations from `folder`; by default the folder Qt was installed with.
    explicit QtTranslations(QString folder = defaultFolder());
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    static QString defaultFolder();

    // Takes away the current translation and installs the one of the locale's language, if
    // any; English needs none. Returns whether a translation is installed now.
    bool use(const QLocale& locale);

private:
    void removeCurrent();

    QString m_folder;
    std::unique_ptr<QTranslator> m_translator;
};

}  // namespace kt
