// The account button at the right end of the toolbar: a circle with the initials of the signed-in
// e-mail, opening a menu with the e-mail, My Profile, the interface language, Check for Updates,
// and Sign In while signed out or Sign Out while signed in. Profile, updates and sign-in open
// through the dialog launcher, each disabled with a tooltip until its dialog is registered;
// signing out asks first. The language is there for every user, signed in, out or offline.
#pragma once

#include <functional>

#include <QPointer>
#include <QToolButton>
#include <qcoro/qcorotask.h>

#include "kt01/utils/notifier.h"

class QMenu;

namespace kt {

class AccountView;
class DialogLauncher;
class LocalizationService;

class AccountMenuButton : public QToolButton {
    Q_OBJECT
public:
    // Asks the sign-out question; completes with true to sign out.
    using ConfirmSignOut = std::function<QCoro::Task<bool>(QWidget* parent)>;

    // `account` and `launcher` may be null. Neither is owned.
    AccountMenuButton(
        AccountView* account, const DialogLauncher* launcher, ConfirmSignOut confirm, QWidget* parent = nullptr);

    // The avatar text of an e-mail: "?" for none; the first letters of the first two parts of the
    // name before the at sign (split at ".", "_" and "-"), or the first two letters of a name in one
    // part; upper-cased. "?" when one of those parts is empty.
    static QString getInitials(const QString& email);

    QString initials() const { return m_initials; }
    // The language service the Language entry changes; without one the menu has no Language
    // entry. Not owned; it outlives the button.
    void setLanguages(LocalizationService* languages);
    // The menu (owned by the caller); its actions carry the values "profile", "check_updates",
    // "sign_in" (only while signed out) and "sign_out" as data, and those of its Language
    // submenu "language:" followed by the language code.
    QMenu* buildMenu(QWidget* parent);
    // Runs the entry of a value.
    void handleSelection(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void openMenu();
    void addLanguageMenu(QMenu& menu);
    void chooseLanguage(const QString& code);
    QCoro::Task<> confirmAndSignOut();

    AccountView* m_account;
    const DialogLauncher* m_launcher;
    QPointer<LocalizationService> m_languages;
    ConfirmSignOut m_confirm;
    Subscription m_subscription;
    QString m_initials;
};

}  // namespace kt
