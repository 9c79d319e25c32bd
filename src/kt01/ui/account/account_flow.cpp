/*
 * Runs a stack of screens on a QStackedLayout, where the highest index is the top and the one
 * shown. Screens enter through push and leave through takeOff, and the other stack operations
 * combine the two. A subscription to the account state turns its changes into signedIn.
 */
#include "kt01/ui/account/account_flow.h"

#include <QPointer>
#include <QStackedLayout>

#include "kt01/services/auth/auth_state.h"
#include "kt01/ui/root/snack_bar_host.h"
#include "kt01/workspace/user_message.h"

namespace kt {

AccountFlow::AccountFlow(AccountContext context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_snackBars = new SnackBarHost(this);
    m_authChanges = m_context.state.subscribe([this] {
        if (m_context.state.isAuthenticated())
            Q_EMIT signedIn();
    });
}

AccountFlow::~AccountFlow() = default;

void AccountFlow::push(QWidget* screen)
{
    m_stack->addWidget(screen);
    m_stack->setCurrentWidget(screen);
    // A screen just added would otherwise lie above the snack bars, which are its sibling.
    m_snackBars->raise();
}

void AccountFlow::replaceTop(QWidget* screen)
{
    // Remembered before the push, after which top() is the new screen.
    QWidget* previous = top();
    push(screen);
    if (previous)
        takeOff(previous);
}

void AccountFlow::pop()
{
    if (depth() > 1)
        takeOff(top());
}

void AccountFlow::popToRoot()
{
    while (depth() > 1)
        takeOff(top());
}

void AccountFlow::resetTo(QWidget* screen)
{
    // The new screen goes on first, so the stack is never empty in between. Removal runs downwards
    // to keep the remaining indices valid: with two old screens the new one sits at 2, and 1 then
    // 0 go.
    const int old = depth();
    push(screen);
    for (int i = old - 1; i >= 0; --i)
        takeOff(m_stack->widget(i));
}

QWidget* AccountFlow::top() const
{
    return depth() == 0 ? nullptr : m_stack->widget(depth() - 1);
}

int AccountFlow::depth() const
{
    return m_stack->count();
}

void AccountFlow::takeOff(QWidget* screen)
{
    // The layout gives up the widget but neither hides nor deletes it, so both are done here.
    m_stack->removeWidget(screen);
    screen->hide();
    screen->deleteLater();
    if (QWidget* shown = top())
        m_stack->setCurrentWidget(shown);
}

QCoro::Task<> AccountFlow::takeToken(QString token)
{
    // Storing the token can emit signedIn and close the window, so the flow may be gone when the
    // wait ends.
    QPointer<AccountFlow> self(this);
    QCoro::Task<> storing = m_context.state.setToken(std::move(token));
    co_await std::move(storing);
    if (self)
        popToRoot();
}

void AccountFlow::showError(const QString& message)
{
    m_snackBars->showSnackBar(UserMessage(MessageType::error, message, std::nullopt, kSnackBarTime));
}

void AccountFlow::showSuccess(const QString& message)
{
    m_snackBars->showSnackBar(UserMessage(MessageType::success, message, std::nullopt, kSnackBarTime));
}

}  // namespace kt
