/*
 * Builds a coloured pill with an icon and a word, and shows or hides the whole widget as the
 * account's connection changes. The constructor lays out the pill once with the theme's colours,
 * then subscribes refresh to the account view, which sets both the stored state and the
 * visibility.
 */
#include "kt01/ui/toolbar/offline_indicator.h"

#include <QHBoxLayout>
#include <QLabel>

#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/solver/account_view.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"

namespace kt {

OfflineIndicator::OfflineIndicator(AccountView* account, QWidget* parent)
    : QWidget(parent)
    , m_account(account)
{
    const auto strings = appStrings();
    const AppTheme& theme = AppTheme::of(parent);
    // The theme names no error container: the error colour fills the pill, its text in white.
    const QColor fill = theme.roles.error;
    const QColor onFill = theme.roles.onPrimary;
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 0, 4, 0);
    m_pill = new QWidget(this);
    m_pill->setObjectName(QStringLiteral("offlinePill"));
    m_pill->setAttribute(Qt::WA_StyledBackground);
    // The rule names the pill's object name so that it does not reach the icon and label inside. A
    // radius of 12 is half the fixed height of 24, which makes the ends round.
    m_pill->setStyleSheet(QStringLiteral("#offlinePill { background: %1; border-radius: 12px; }").arg(fill.name()));
    auto* row = new QHBoxLayout(m_pill);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    row->addWidget(new IconLabel(QStringLiteral("cloud_off"), 14, onFill, m_pill));
    auto* word = new QLabel(strings->canvasToolbarOffline(), m_pill);
    word->setFont(TextStyles::sized(11, 600));
    word->setStyleSheet(QStringLiteral("color: %1;").arg(onFill.name()));
    row->addWidget(word);
    m_pill->setFixedHeight(24);
    outer->addWidget(m_pill, 0, Qt::AlignVCenter);
    setToolTip(strings->canvasToolbarOfflineTooltip());
    if (m_account)
        m_subscription = m_account->changes().subscribe([this] { refresh(); });
    // Sets the first state, as the subscription only reports later changes.
    refresh();
}

void OfflineIndicator::refresh()
{
    // Kept apart from isVisible, which is also false when a parent is hidden. Without an account
    // the result is false and the pill stays hidden.
    m_offline = m_account && !m_account->isOnline();
    setVisible(m_offline);
}

}  // namespace kt
