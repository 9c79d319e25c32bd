// The stack of account screens shown in one account window: the first screen at the bottom,
// each screen pushed on top of the one that opened it ("Sign Up" over the sign-in screen), with
// the window's snack bars (error and success, 4 s each) over all of them. It owns its screens;
// a screen taken off the stack is deleted once control is back in the event loop, so a screen
// still awaiting an operation finds itself gone through its QPointer. It tells signedIn() each
// time the account state holds a valid token again, so its owner can move on.
#pragma once

#include <chrono>

#include <QWidget>
#include <qcoro/qcorotask.h>

#include "kt01/ui/account/account_context.h"
#include "kt01/utils/notifier.h"

class QStackedLayout;

namespace kt {

class SnackBarHost;

class AccountFlow : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kSnackBarTime{4};

    AccountFlow(AccountContext context, QWidget* parent);
    ~AccountFlow() override;

    const AccountContext& context() const { return m_context; }

    void push(QWidget* screen);
    // Takes the top screen off and puts this one in its place.
    void replaceTop(QWidget* screen);
    // Takes the top screen off; the bottom one stays.
    void pop();
    // Takes every screen but the bottom one off.
    void popToRoot();
    // Takes every screen off and starts again with this one.
    void resetTo(QWidget* screen);
    QWidget* top() const;
    int depth() const;

    // Keeps the token in the account state, then takes every screen but the bottom one off.
    QCoro::Task<> takeToken(QString token);

    void showError(const QString& message);
    void showSuccess(const QString& message);
    SnackBarHost* snackBars() const { return m_snackBars; }

Q_SIGNALS:
    // The account state holds a valid token (after any kind of sign-in or a renewal).
    void signedIn();
    // A screen asked to close the whole window (the profile's close button).
    void closeRequested();

private:
    void takeOff(QWidget* screen);

    AccountContext m_context;
    QStackedLayout* m_stack = nullptr;
    SnackBarHost* m_snackBars = nullptr;
    Subscription m_authChanges;
};

}  // namespace kt
