// The user's language for the whole application: restored at start-up from the preference
// "app_locale" (or taken from the system's language) and changed from the account menu or the
// profile screen. It keeps
// the global message object (appStrings) in the same language and emits changed() after each
// change. One instance per process, owned by the application's start-up; it borrows the store.
#pragma once

#include <functional>

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

namespace kt {

class PreferenceStore;

class LocalizationService : public QObject {
    Q_OBJECT

public:
    static inline const QString kPreferenceKey = QStringLiteral("app_locale");

    // The operating system's primary locale (the first of the user's preferred languages).
    using SystemLocaleProvider = std::function<QLocale()>;

    explicit LocalizationService(
        PreferenceStore& store, SystemLocaleProvider systemLocale = {}, QObject* parent = nullptr);

    // The eight languages offered to the user, in this order: en, es, ca, fr, de, it, et, pt.
    static const QList<QLocale>& supportedLocales();
    // A language by its own name ("Deutsch" for "de"), whatever the interface language, as every
    // language choice lists them; the code itself for a language not offered.
    static QString nativeName(const QString& code);

    // A locale of the language code alone; "en" until initialised.
    QLocale currentLocale() const { return QLocale(m_languageCode); }
    const QString& currentLanguageCode() const { return m_languageCode; }
    bool isInitialized() const { return m_initialized; }

    // Restores the stored language, or the system's; runs once. A store that cannot be read
    // raises its error to the caller, and the service stays uninitialised.
    void initialize();

    // Switches to the locale's language and stores its code. An unsupported locale, or one of the
    // current language, changes nothing and stores nothing. When storing fails the error reaches the
    // caller: the language has changed already, the stored choice has not, and changed() is not emitted.
    void setLocale(const QLocale& locale);

    // The system's language when it is one of the eight (region and script dropped), else "en".
    QLocale bestSystemLocale() const;
    static bool isSupported(const QLocale& locale);
    // Exact comparison with the language codes of supportedLocales(), letter case included.
    static bool isSupportedCode(const QString& code);

Q_SIGNALS:
    void changed();

private:
    PreferenceStore& m_store;
    SystemLocaleProvider m_systemLocale;
    QString m_languageCode = QStringLiteral("en");
    bool m_initialized = false;
};

}  // namespace kt
