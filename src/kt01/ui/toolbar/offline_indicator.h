// The "Offline" pill at the right of the toolbar: shown only while the connection to the online
// service is down, hidden while online. It follows the account view's notifications.
#pragma once

#include <QWidget>

#include "kt01/utils/notifier.h"

namespace kt {

class AccountView;

class OfflineIndicator : public QWidget {
    Q_OBJECT
public:
    // `account` may be null: nothing is known to be offline then.
    explicit OfflineIndicator(AccountView* account, QWidget* parent = nullptr);

    bool showsOffline() const { return m_offline; }

private:
    void refresh();

    AccountView* m_account;
    Subscription m_subscription;
    QWidget* m_pill = nullptr;
    bool m_offline = false;
};

}  // namespace kt
