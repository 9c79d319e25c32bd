/*
 * Checks that the desktop services pass an address to Qt's URL handling and a text to the system
 * clipboard, with a local object catching the address so that no browser opens.
 */
#include "kt01/ui/root/desktop_services.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include <gtest/gtest.h>

namespace kt {
namespace {

// Stands for the browser: Qt hands it the addresses of the scheme instead of the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> caught;

public Q_SLOTS:
    // Qt calls this slot by the name given to setUrlHandler, so the two must be renamed together.
    void handle(const QUrl& url) { caught << url; }
};

TEST(QtDesktopServicesTest, AddressesGoToTheDesktopAndTextToTheClipboard)
{
    UrlCatcher browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "handle");
    QtDesktopServices desktop;
    EXPECT_TRUE(desktop.openUrl(QUrl(QStringLiteral("https://example.org/release"))));
    // The registration is process-wide and must end before the local catcher is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(browser.caught, QList<QUrl>{QUrl(QStringLiteral("https://example.org/release"))});

    desktop.setClipboardText(QStringLiteral("python3 -m http.server 8000"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("python3 -m http.server 8000"));
}

}  // namespace
}  // namespace kt

#include "desktop_services_test.moc"
