// The account window: a dialog over the main window holding one stack of account screens. The
// sign-in window starts on the sign-in screen (or, for a signed-in account still without a
// school name, on the complete-profile step) and closes once the account state holds a valid
// token of an account with a school name. The profile window shows the profile, closes with its
// close button and follows a change of language at once. The account menu and the online
// features open them through the dialog launcher; they own nothing of the context they are given.
#pragma once

#include <QDialog>
#include <qcoro/qcorotask.h>

#include "kt01/ui/account/account_context.h"

namespace kt {

class AccountFlow;

class AccountDialog : public QDialog {
    Q_OBJECT
public:
    enum class Start { signIn, profile };

    AccountDialog(AccountContext context, Start start, QWidget* parent);

    AccountFlow* flow() const { return m_flow; }

    // Shows the window and completes once it is closed.
    static QCoro::Task<> openSignIn(AccountContext context, QWidget* parent);
    // A signed-in account without a school name gives it first (in the sign-in window).
    static QCoro::Task<> openProfile(AccountContext context, QWidget* parent);

private:
    void onSignedIn();
    void showProfileAgain();

    AccountFlow* m_flow = nullptr;
};

}  // namespace kt
