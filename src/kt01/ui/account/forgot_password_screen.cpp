/*
 * Swaps a form for a confirmation inside one card once the reset request has been answered. Both
 * views are built up front into a stacked widget, and send moves from the first to the second. A
 * request that throws or reports a network failure leaves the form in place, with its button
 * usable again for another try.
 */
#include "kt01/ui/account/forgot_password_screen.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "kt01/services/auth/auth_service.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/account/account_flow.h"
#include "kt01/ui/account/account_form.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/detached_task.h"
#include "kt01/utils/error_logger.h"

namespace kt {

namespace {

QLabel* centredText(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

ForgotPasswordScreen::ForgotPasswordScreen(AccountFlow& flow)
    : AccountPage(&flow)
    , m_flow(flow)
{
    // Only the icon goes into the shared header, where it stays above both views; each view brings
    // its own title and text.
    addHeader(QStringLiteral("lock_reset"), QString(), QString());
    // The stack must exist before the views are built, since they take it as their parent. The
    // order of adding gives the form index 0, shown first, and the confirmation index 1, which
    // send selects.
    m_views = new QStackedWidget(card());
    m_views->addWidget(buildForm());
    m_views->addWidget(buildConfirmation());
    cardLayout()->addWidget(m_views);
}

QWidget* ForgotPasswordScreen::buildForm()
{
    const auto strings = appStrings();
    auto* page = new QWidget(m_views);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(centredText(strings->forgotPasswordTitle(), TextStyles::sized(24, 600), page));
    column->addWidget(centredText(strings->forgotPasswordSubtitle(), TextStyles::bodyMedium(), page));
    m_email = new FormField(strings->email(), strings->loginScreenEmailHint(), FormField::Kind::email, page);
    m_email->setRule(emailError);
    column->addWidget(m_email);
    m_send = new BusyButton(strings->forgotPasswordSendResetLink(), BusyButton::Look::filled, page);
    column->addWidget(m_send);
    auto* back = new BusyButton(strings->twoFactorScreenBackToLogin(), BusyButton::Look::text, page);
    back->setIcon(Icons::icon(QStringLiteral("arrow_back"), 18, AppTheme::of(this).roles.primary));
    column->addWidget(back, 0, Qt::AlignHCenter);
    const auto sendNow = [this] { runDetached(send(), QStringLiteral("ForgotPasswordScreen.send")); };
    connect(m_send, &QPushButton::clicked, this, sendNow);
    connect(m_email, &FormField::submitted, this, sendNow);
    connect(back, &QPushButton::clicked, this, [this] { m_flow.pop(); });
    return page;
}

// The text is fixed and does not repeat the typed address, so the view can be built before
// anything is sent.
QWidget* ForgotPasswordScreen::buildConfirmation()
{
    const auto strings = appStrings();
    auto* page = new QWidget(m_views);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(centredText(strings->forgotPasswordCheckEmailTitle(), TextStyles::sized(24, 600), page));
    column->addWidget(centredText(strings->forgotPasswordCheckEmailBody(), TextStyles::bodyMedium(), page));
    auto* back = new BusyButton(strings->twoFactorScreenBackToLogin(), BusyButton::Look::filled, page);
    column->addWidget(back);
    connect(back, &QPushButton::clicked, this, [this] { m_flow.pop(); });
    return page;
}

QCoro::Task<> ForgotPasswordScreen::send()
{
    // Return in the field reaches this method even while the button is disabled, so the busy state
    // is checked here as well.
    if (m_send->isBusy() || !m_email->validate())
        co_return;
    QPointer<ForgotPasswordScreen> self(this);
    m_send->setBusy(true);
    // Stays empty when the call throws, which sets that case apart from an answer that reports an
    // error.
    std::optional<AuthResult> result;
    try {
        QCoro::Task<AuthResult> sending = m_flow.context().auth.forgotPassword(m_email->trimmedText());
        result = co_await std::move(sending);
    } catch (const std::exception& error) {
        ErrorLogger::logError(
            QStringLiteral("ForgotPasswordScreen"), QStringLiteral("sending the reset e-mail"), error);
    }
    if (!self)
        co_return;
    // Cleared before the outcome is looked at, so that the form can be sent again after a failure.
    m_send->setBusy(false);
    // Every answer of the service gets the same confirmation; no answer at all is the
    // connection's failure, which the user can fix and retry.
    if (!result || result->networkFailure) {
        // A network failure shows its own text if it has one; an exception has only been logged
        // and gets the general text.
        m_flow.showError(result ? result->error.value_or(unexpectedErrorText()) : unexpectedErrorText());
        co_return;
    }
    // The flag and the visible view change together. Nothing here goes back to the form; the
    // sign-in screen creates a new instance each time it opens this step.
    m_emailSent = true;
    m_views->setCurrentIndex(1);
}

}  // namespace kt
