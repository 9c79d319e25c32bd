#include "kt01/ui/toolbar/account_menu_button.h"

#include <map>
#include <optional>

#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include "kt01/services/localization/app_strings.h"
#include "kt01/services/localization/localization_service.h"
#include "kt01/services/localization/message_lookup.h"
#include "kt01/ui/solver/account_view.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/toolbar/dialog_launcher.h"
#include "kt01/utils/detached_task.h"
#include "kt01/utils/error_logger.h"

namespace kt {

namespace {

constexpr int kRadius = 16;
const QString kLanguagePrefix = QStringLiteral("language:");

// The menu entries that open a launched dialog, by their value.
std::optional<LaunchedDialog> dialogOf(const QString& value)
{
    static const std::map<QString, LaunchedDialog> dialogs = {
        {QStringLiteral("profile"), LaunchedDialog::profile},
        {QStringLiteral("check_updates"), LaunchedDialog::checkUpdates},
        {QStringLiteral("sign_in"), LaunchedDialog::signIn},
    };
    const auto found = dialogs.find(value);
    return found == dialogs.end() ? std::nullopt : std::optional(found->second);
}

}  // namespace

AccountMenuButton::AccountMenuButton(
    AccountView* account, const DialogLauncher* launcher, ConfirmSignOut confirm, QWidget* parent)
    : QToolButton(parent)
    , m_account(account)
    , m_launcher(launcher)
    , m_confirm(std::move(confirm))
{
    setToolTip(appStrings()->canvasToolbarAccount());
    // The button shows only initials; screen readers (and the end-to-end driver) need its purpose.
    setAccessibleName(appStrings()->canvasToolbarAccount());
    setFixedSize(2 * kRadius + 4, 2 * kRadius + 4);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, &AccountMenuButton::openMenu);
    if (m_account)
        m_subscription = m_account->changes().subscribe([this] { refresh(); });
    refresh();
}

QString AccountMenuButton::getInitials(const QString& email)
{
    const QString unknown = QStringLiteral("?");
    if (email.isEmpty())
        return unknown;
    const QString local = email.section(QLatin1Char('@'), 0, 0);
    static const QRegularExpression separators(QStringLiteral("[._-]"));
    const QStringList parts = local.split(separators);
    if (parts.size() >= 2) {
        if (parts[0].isEmpty() || parts[1].isEmpty())
            return unknown;
        return (parts[0].left(1) + parts[1].left(1)).toUpper();
    }
    return local.isEmpty() ? unknown : local.left(2).toUpper();
}

void AccountMenuButton::refresh()
{
    m_initials = getInitials(m_account ? m_account->email() : QString());
    update();
}

void AccountMenuButton::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(QPointF(width() / 2.0 - kRadius, height() / 2.0 - kRadius), QSizeF(2 * kRadius, 2 * kRadius));
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.roles.primary);
    painter.drawEllipse(circle);
    painter.setPen(theme.roles.onPrimary);
    painter.setFont(TextStyles::sized(12, 700));
    painter.drawText(circle, Qt::AlignCenter, m_initials);
}

QMenu* AccountMenuButton::buildMenu(QWidget* parent)
{
    const auto strings = appStrings();
    const AppTheme& theme = AppTheme::of(this);
    const AppColors colors = AppColors::of(this);
    auto* menu = new QMenu(parent);
    const bool signedIn = m_account && m_account->isAuthenticated();
    // Signed in, the menu opens with the account's address; without an account service it says
    // why the account entries are greyed.
    if (signedIn || !m_account) {
        QAction* header = menu->addAction(signedIn ? m_account->email() : strings->canvasToolbarNoAccountService());
        QFont bold = TextStyles::bodyMedium();
        bold.setBold(signedIn);
        header->setFont(bold);
        header->setEnabled(false);
        menu->addSeparator();
    }
    const auto entry = [&](const QString& text, const QString& icon, const QString& value, const QColor& colour) {
        QAction* action = menu->addAction(Icons::icon(icon, 20, colour), text);
        action->setData(value);
        return action;
    };
    const QColor normal = theme.roles.onSurface;
    // A launched entry is disabled until its dialog is registered, with a tooltip that says why:
    // the application registers the account screens with an account service and the update
    // check with an address for updates.
    const auto launched = [&](const QString& text, const QString& icon, const QString& value) {
        QAction* action = entry(text, icon, value, normal);
        if (m_launcher && m_launcher->canOpen(*dialogOf(value)))
            return;
        action->setEnabled(false);
        if (!m_launcher)
            action->setToolTip(strings->canvasToolbarFeatureUnavailable(text));
        else if (value == QLatin1String("check_updates"))
            action->setToolTip(strings->canvasToolbarNoUpdateFeed());
        else if (!m_account)
            action->setToolTip(strings->canvasToolbarNoAccountService());
        else
            action->setToolTip(strings->canvasToolbarFeatureUnavailable(text));
    };
    launched(strings->canvasToolbarMyProfile(), QStringLiteral("person"), QStringLiteral("profile"));
    addLanguageMenu(*menu);
    launched(strings->canvasToolbarCheckForUpdates(), QStringLiteral("system_update"), QStringLiteral("check_updates"));
    menu->addSeparator();
    // The workspace shows signed out too: the account screens open from here, and there is
    // nobody to sign out.
    if (signedIn)
        entry(strings->canvasToolbarSignOut(), QStringLiteral("logout"), QStringLiteral("sign_out"), colors.danger);
    else
        launched(strings->canvasToolbarSignIn(), QStringLiteral("login"), QStringLiteral("sign_in"));
    menu->setToolTipsVisible(true);
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { handleSelection(action->data().toString()); });
    return menu;
}

void AccountMenuButton::setLanguages(LocalizationService* languages)
{
    m_languages = languages;
}

void AccountMenuButton::addLanguageMenu(QMenu& menu)
{
    if (!m_languages)
        return;
    QMenu* languages = menu.addMenu(Icons::icon(QStringLiteral("language"), 20, AppTheme::of(this).roles.onSurface),
        appStrings()->profileScreenLanguage());
    auto* group = new QActionGroup(languages);
    for (const QLocale& locale : LocalizationService::supportedLocales()) {
        const QString code = languageCodeOf(locale);
        QAction* action = languages->addAction(LocalizationService::nativeName(code));
        action->setData(kLanguagePrefix + code);
        action->setCheckable(true);
        action->setChecked(code == m_languages->currentLanguageCode());
        group->addAction(action);
    }
}

void AccountMenuButton::chooseLanguage(const QString& code)
{
    // Once the menu has closed: the new language rebuilds the screens, this toolbar among them.
    QTimer::singleShot(0, m_languages, [languages = m_languages, code] {
        try {
            languages->setLocale(QLocale(code));
        } catch (...) {
            // The language changed for this run; only storing the choice failed.
            ErrorLogger::logError(
                QStringLiteral("AccountMenuButton"), QStringLiteral("storing the language"), std::current_exception());
        }
    });
}

void AccountMenuButton::handleSelection(const QString& value)
{
    if (value.startsWith(kLanguagePrefix)) {
        if (m_languages)
            chooseLanguage(value.mid(kLanguagePrefix.size()));
        return;
    }
    if (value == QLatin1String("sign_out")) {
        runDetached(confirmAndSignOut(), QStringLiteral("AccountMenuButton.signOut"));
        return;
    }
    const std::optional<LaunchedDialog> dialog = dialogOf(value);
    if (dialog && m_launcher)
        runDetached(m_launcher->open(*dialog, window(), nullptr), QStringLiteral("AccountMenuButton.open"));
}

QCoro::Task<> AccountMenuButton::confirmAndSignOut()
{
    if (!m_account || !m_account->isAuthenticated() || !m_confirm)
        co_return;
    QPointer<AccountMenuButton> self(this);
    // A copy: the question outlives a rebuilt toolbar.
    const ConfirmSignOut confirm = m_confirm;
    QCoro::Task<bool> asking = confirm(window());
    const bool confirmed = co_await std::move(asking);
    // The account belongs to the toolbar's owner: it is there as long as the button is.
    if (confirmed && self) {
        QCoro::Task<> signingOut = m_account->signOut();
        co_await std::move(signingOut);
    }
}

void AccountMenuButton::openMenu()
{
    QMenu* menu = buildMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu opens 48 pixels below the button's top.
    menu->popup(mapToGlobal(QPoint(0, 48 - (height() - 2 * kRadius) / 2)));
}

}  // namespace kt
