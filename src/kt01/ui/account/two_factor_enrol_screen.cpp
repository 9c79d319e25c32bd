/*
 * Leads an account through setting up an authenticator app: asks the service for a secret, shows
 * it as a QR code and as a key to copy, then sends the first code back for checking. Both requests
 * carry the same setup token, which the screen keeps for its lifetime. Stacked pages show
 * progress, a set-up error with retry, or the enrolment form, while a wrong code is reported
 * inside the form without starting over. A confirmed code brings an access token, which goes to
 * the account flow.
 */
#include "kt01/ui/account/two_factor_enrol_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "kt01/services/auth/auth_service.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/account/account_flow.h"
#include "kt01/ui/account/account_form.h"
#include "kt01/ui/account/qr_code.h"
#include "kt01/ui/root/desktop_services.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/detached_task.h"
#include "kt01/utils/error_logger.h"

namespace kt {

namespace {

QWidget* progressPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* progress = new QProgressBar(page);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(120);
    column->addWidget(progress, 0, Qt::AlignCenter);
    return page;
}

}  // namespace

TwoFactorEnrolScreen::TwoFactorEnrolScreen(AccountFlow& flow, QString setupToken)
    : AccountPage(&flow)
    , m_flow(flow)
    , m_setupToken(std::move(setupToken))
{
    const auto strings = appStrings();
    addHeader(QStringLiteral("security"), strings->twoFactorEnrolTitle(), strings->twoFactorEnrolSubtitle());
    // showSetupState() picks pages by number, so they must be added in this order: progress 0,
    // set-up error 1, enrolment 2.
    m_body = new QStackedWidget(card());
    m_body->addWidget(progressPage(m_body));
    m_body->addWidget(buildSetupError());
    m_body->addWidget(buildEnrolment());
    cardLayout()->addWidget(m_body);
    auto* back = new BusyButton(strings->twoFactorScreenBackToLogin(), BusyButton::Look::text, card());
    cardLayout()->addWidget(back, 0, Qt::AlignHCenter);
    // The sign-in screen is at the bottom of the stack; the setup token goes with this screen.
    connect(back, &QPushButton::clicked, this, [this] { m_flow.popToRoot(); });
    // Comes last because the coroutine runs at once up to its first wait and already switches
    // pages and writes to the error label.
    runDetached(startSetup(), QStringLiteral("TwoFactorEnrolScreen.startSetup"));
}

QWidget* TwoFactorEnrolScreen::buildSetupError()
{
    auto* page = new QWidget(m_body);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    m_setupErrorLabel = new QLabel(page);
    m_setupErrorLabel->setWordWrap(true);
    m_setupErrorLabel->setAlignment(Qt::AlignCenter);
    m_setupErrorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::of(this).roles.error.name()));
    column->addWidget(m_setupErrorLabel);
    m_retry = new BusyButton(appStrings()->retry(), BusyButton::Look::outlined, page);
    // A retry sends the same setup token again.
    connect(m_retry, &QPushButton::clicked, this,
        [this] { runDetached(startSetup(), QStringLiteral("TwoFactorEnrolScreen.startSetup")); });
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    return page;
}

QWidget* TwoFactorEnrolScreen::buildEnrolment()
{
    const auto strings = appStrings();
    const AppTheme& theme = AppTheme::of(this);
    auto* page = new QWidget(m_body);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_qr = new QLabel(page);
    // The same size is passed to renderQrCode(), so the image fits the label pixel for pixel
    // without being scaled or cut.
    m_qr->setFixedSize(kQrSize, kQrSize);
    // The white ground is fixed, not taken from the theme, so the margin around the symbol stays
    // light in a dark theme too.
    m_qr->setStyleSheet(QStringLiteral("background: white; border-radius: 12px;"));
    column->addWidget(m_qr, 0, Qt::AlignHCenter);
    auto* manual = new QLabel(strings->twoFactorEnrolManualKeyLabel(), page);
    manual->setAlignment(Qt::AlignCenter);
    manual->setWordWrap(true);
    column->addWidget(manual);
    auto* keyRow = new QHBoxLayout();
    m_key = new QLabel(page);
    m_key->setFont(QFont(QStringLiteral("monospace"), 13));
    m_key->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_key->setAlignment(Qt::AlignCenter);
    m_key->setWordWrap(true);
    keyRow->addWidget(m_key, 1);
    auto* copy = new QToolButton(page);
    copy->setIcon(Icons::icon(QStringLiteral("content_copy"), 20, theme.roles.primary));
    copy->setToolTip(strings->twoFactorEnrolCopyKey());
    copy->setAccessibleName(strings->twoFactorEnrolCopyKey());
    copy->setAutoRaise(true);
    m_copy = copy;
    connect(copy, &QToolButton::clicked, this, &TwoFactorEnrolScreen::copyKey);
    keyRow->addWidget(copy);
    column->addLayout(keyRow);
    m_code = new CodeEdit(strings->twoFactorEnrolCodeHint(), page);
    m_code->setAccessibleName(strings->twoFactorEnrolCodeHint());
    m_code->setFont(TextStyles::sized(18, 500));
    column->addWidget(m_code);
    m_verifyError = new QLabel(page);
    m_verifyError->setWordWrap(true);
    m_verifyError->setAlignment(Qt::AlignCenter);
    m_verifyError->setStyleSheet(QStringLiteral("color: %1;").arg(theme.roles.error.name()));
    m_verifyError->hide();
    column->addWidget(m_verifyError);
    m_verify = new BusyButton(strings->twoFactorEnrolVerify(), BusyButton::Look::filled, page);
    column->addWidget(m_verify);
    const auto verifyNow = [this] { runDetached(verify(), QStringLiteral("TwoFactorEnrolScreen.verify")); };
    // Any change removes the old message first, and the change that completes the code submits it,
    // so no click is needed. Clearing the field also arrives here, with length 0, and submits
    // nothing.
    connect(m_code, &CodeEdit::codeChanged, this, [this, verifyNow](const QString& code) {
        showMessageIn(m_verifyError, std::nullopt);
        if (code.size() == CodeEdit::kLength)
            verifyNow();
    });
    // Return can submit an incomplete code; verify() answers that with a message and sends no
    // request.
    connect(m_code, &QLineEdit::returnPressed, this, verifyNow);
    connect(m_verify, &QPushButton::clicked, this, verifyNow);
    return page;
}

QImage TwoFactorEnrolScreen::qrImage() const
{
    // Before a secret has been shown the label has no pixmap, and the image is null.
    return m_qr->pixmap().toImage();
}

QString TwoFactorEnrolScreen::verifyError() const
{
    // isHidden() asks about the label itself, whereas isVisible() would also be false while the
    // page or the window is not shown.
    return m_verifyError->isHidden() ? QString() : m_verifyError->text();
}

void TwoFactorEnrolScreen::showSetupState()
{
    // Starting is tested before the error, and startSetup() clears its flag before calling this;
    // otherwise the progress page would stay.
    if (m_startingSetup)
        m_body->setCurrentIndex(0);
    else if (m_setupError)
        m_body->setCurrentIndex(1);
    else
        m_body->setCurrentIndex(2);
    showMessageIn(m_setupErrorLabel, m_setupError);
}

// Keeps the key beside the label's text because copyKey() reads the member. If the address is too
// long to encode, the image is null and the key is what remains to enter by hand.
void TwoFactorEnrolScreen::showSecret(const QString& otpauthUrl, const QString& manualKey)
{
    m_otpauthUrl = otpauthUrl;
    m_manualEntryKey = manualKey;
    m_qr->setPixmap(QPixmap::fromImage(renderQrCode(otpauthUrl, kQrSize, kQrPadding)));
    m_key->setText(manualKey);
}

QCoro::Task<> TwoFactorEnrolScreen::startSetup()
{
    // Ignores a second start while one is waiting, so two replies cannot compete over which secret
    // is shown.
    if (m_startingSetup)
        co_return;
    QPointer<TwoFactorEnrolScreen> self(this);
    m_startingSetup = true;
    m_setupError.reset();
    showSetupState();
    std::optional<TotpSetupResult> result;
    try {
        QCoro::Task<TotpSetupResult> starting = m_flow.context().auth.setupTotp(m_setupToken);
        result = co_await std::move(starting);
    } catch (const std::exception& error) {
        ErrorLogger::logError(QStringLiteral("TwoFactorEnrolScreen"), QStringLiteral("starting the set-up"), error);
    }
    if (!self)
        co_return;
    m_startingSetup = false;
    // Success counts only with an otpauth address, since there is nothing to draw without one. A
    // missing manual key is tolerated and becomes empty text. A reply without success or address
    // shows the service's message if there is one, otherwise the general text, as after an
    // exception.
    if (result && result->success && result->otpauthUrl)
        showSecret(*result->otpauthUrl, result->manualEntryKey.value_or(QString()));
    else if (result && result->error)
        m_setupError = *result->error;
    else
        m_setupError = appStrings()->twoFactorEnrolSetupError();
    showSetupState();
}

void TwoFactorEnrolScreen::copyKey()
{
    // The key is absent until set-up succeeds and empty when the service sent none; in both cases
    // the clipboard is left alone and no success is claimed.
    if (!m_manualEntryKey || m_manualEntryKey->isEmpty())
        return;
    m_flow.context().desktop.setClipboardText(*m_manualEntryKey);
    m_flow.showSuccess(appStrings()->twoFactorEnrolKeyCopied());
}

// Reached from the completed code, the Return key and the button. The flag, not the button's busy
// state, stops repeats, because the first two do not go through the button.
QCoro::Task<> TwoFactorEnrolScreen::verify()
{
    if (m_verifying)
        co_return;
    const QString code = m_code->text().trimmed();
    // The typed text is kept here so the user can complete it, unlike after a refusal, which
    // empties the field.
    if (code.size() != CodeEdit::kLength) {
        showMessageIn(m_verifyError, appStrings()->twoFactorScreenInvalidCode());
        co_return;
    }
    QPointer<TwoFactorEnrolScreen> self(this);
    m_verifying = true;
    m_verify->setBusy(true);
    showMessageIn(m_verifyError, std::nullopt);
    std::optional<LoginResult> result;
    try {
        QCoro::Task<LoginResult> verifying = m_flow.context().auth.verifyTotpSetup(m_setupToken, code);
        result = co_await std::move(verifying);
    } catch (const std::exception& error) {
        ErrorLogger::logError(QStringLiteral("TwoFactorEnrolScreen"), QStringLiteral("verifying the set-up"), error);
    }
    // The user may have gone back to the sign-in screen during the wait, which can destroy this
    // one.
    if (!self)
        co_return;
    m_verifying = false;
    m_verify->setBusy(false);
    // A success without an access token is handled like a refused code, because there is nothing
    // to sign in with.
    if (result && result->success && result->accessToken) {
        QCoro::Task<> taking = m_flow.takeToken(*result->accessToken);
        co_await std::move(taking);
        co_return;
    }
    // Emptying the field clears the message, so the message comes after it.
    m_code->clear();
    showMessageIn(m_verifyError,
        !result ? unexpectedErrorText() : result->error.value_or(appStrings()->twoFactorScreenInvalidCode()));
}

}  // namespace kt
