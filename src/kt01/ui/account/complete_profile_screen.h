// The last step of a Google account without a school name: asks for the name, saves it to the
// profile and renews the access token so that its claims carry it. Keeping the new token ends
// the step. The account window shows it while the signed-in account still needs a school name.
#pragma once

#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "kt01/ui/account/account_page.h"

class QLabel;

namespace kt {

class AccountFlow;
class BusyButton;
class FormField;

class CompleteProfileScreen : public AccountPage {
    Q_OBJECT
public:
    static constexpr int kMaxSchoolNameLength = 200;

    explicit CompleteProfileScreen(AccountFlow& flow);

    // The message of the school-name rule (checked trimmed), or none.
    static std::optional<QString> schoolNameError(const QString& typed);

    QCoro::Task<> continueWithName();

    FormField* schoolField() const { return m_school; }
    BusyButton* continueButton() const { return m_continue; }
    // The error under the form, empty when none.
    QString errorText() const;

private:
    QCoro::Task<std::optional<QString>> saveAndRenew(QString token, QString schoolName);

    AccountFlow& m_flow;
    FormField* m_school = nullptr;
    QLabel* m_error = nullptr;
    BusyButton* m_continue = nullptr;
};

}  // namespace kt
