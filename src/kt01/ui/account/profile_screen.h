// The signed-in account's profile as the service holds it: the personal fields to change and
// save, the e-mail and school name to read, and the interface language, applied at once and
// independent of saving. Opened from the account menu's My Profile; its close button closes the
// account window.
#pragma once

#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "kt01/services/auth/user_profile.h"
#include "kt01/ui/account/account_page.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace kt {

class AccountFlow;
class BusyButton;
class FormField;

class ProfileScreen : public AccountPage {
    Q_OBJECT
public:
    // Starts loading the profile at once; with `shown`, shows those values instead (the same
    // screen again in a new language, with what the user typed).
    explicit ProfileScreen(AccountFlow& flow, const std::optional<UserProfile>& shown = std::nullopt);

    QCoro::Task<> load();
    QCoro::Task<> save();
    // The values in the fields, once the profile is shown; none while loading or after a failure.
    std::optional<UserProfile> shownValues() const;

    bool isLoading() const { return m_loading; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    QPushButton* retryButton() const { return m_retry; }
    QComboBox* languageBox() const { return m_language; }
    FormField* nameField() const { return m_name; }
    FormField* surnameField() const { return m_surname; }
    FormField* phoneField() const { return m_phone; }
    FormField* addressField() const { return m_address; }
    FormField* taxIdField() const { return m_taxId; }
    FormField* emailField() const { return m_email; }
    FormField* schoolField() const { return m_school; }
    BusyButton* saveButton() const { return m_save; }

private:
    QWidget* buildForm();
    QWidget* buildLoadError();
    QComboBox* buildLanguageBox(QWidget* parent);
    void chooseLanguage(int index);
    void fill(const UserProfile& profile);
    void showState();

    AccountFlow& m_flow;
    QStackedWidget* m_body = nullptr;
    QLabel* m_loadErrorLabel = nullptr;
    QPushButton* m_retry = nullptr;
    QComboBox* m_language = nullptr;
    FormField* m_email = nullptr;
    FormField* m_school = nullptr;
    FormField* m_name = nullptr;
    FormField* m_surname = nullptr;
    FormField* m_phone = nullptr;
    FormField* m_address = nullptr;
    FormField* m_taxId = nullptr;
    BusyButton* m_save = nullptr;
    bool m_loading = false;
    std::optional<QString> m_loadError;
};

}  // namespace kt
