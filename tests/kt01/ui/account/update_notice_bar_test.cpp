/*
 * Checks a notice bar laid over a plain window: its text, its optional notes button and its close
 * button. Each test hands the bar the window as parent and a recorder in place of the real desktop
 * services, so a link that would open outside the program ends up in openedUrls, where the test
 * can count it.
 */
#include "kt01/ui/account/update_notice_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "kt01/services/update/update_service.h"
#include "kt01/ui/support/recording_desktop_services.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/theme/app_theme.h"

namespace kt {
namespace {

class UpdateNoticeBarTest : public ::testing::Test {
protected:
    UpdateNoticeBarTest()
    {
        AppTheme::attach(&window, AppTheme::light());
        window.resize(900, 500);
    }

    QWidget window;
    test::RecordingDesktopServices desktop;
};

TEST_F(UpdateNoticeBarTest, OpensTheReleaseNotesOnlyWhenClicked)
{
    const UpdateNotice notice{
        QStringLiteral("1.5.0"), QStringLiteral("60"), QUrl(QStringLiteral("https://notes.example/1.5.0"))};
    auto* bar = new UpdateNoticeBar(notice, desktop, &window);
    EXPECT_EQ(bar->textLabel()->text(), QStringLiteral("Version 1.5.0 is available."));
    ASSERT_NE(bar->notesButton(), nullptr);
    EXPECT_TRUE(desktop.openedUrls.empty()) << "nothing opens before the click";
    bar->notesButton()->click();
    ASSERT_EQ(desktop.openedUrls.size(), 1u);
    EXPECT_EQ(desktop.openedUrls.front(), QUrl(QStringLiteral("https://notes.example/1.5.0")));
    EXPECT_EQ(bar->x() + bar->width(), window.width() - UpdateNoticeBar::kMargin) << "top right of the window";
    test::saveScreenshot(window, QStringLiteral("account_update_notice"), QSize(900, 500));
}

TEST_F(UpdateNoticeBarTest, ALinkThatIsNotHttpsIsNeverOffered)
{
    // The last link has the right scheme but no host, so the scheme alone does not earn a button.
    for (const char* link : {"http://notes.example/1.5.0", "file:///etc/passwd", "javascript:alert(1)", "https:///x"}) {
        SCOPED_TRACE(link);
        // Built on the stack, the bar leaves its parent at the end of each round, before the
        // window could delete it.
        UpdateNoticeBar bar(
            UpdateNotice{QStringLiteral("1.5.0"), QString(), QUrl(QString::fromLatin1(link))}, desktop, &window);
        EXPECT_EQ(bar.notesButton(), nullptr);
        EXPECT_FALSE(bar.openReleaseNotes());
    }
    EXPECT_TRUE(desktop.openedUrls.empty());
}

TEST_F(UpdateNoticeBarTest, CloseRemovesIt)
{
    QPointer<UpdateNoticeBar> bar = new UpdateNoticeBar(UpdateNotice{QStringLiteral("2.0")}, desktop, &window);
    EXPECT_EQ(bar->notesButton(), nullptr);
    bar->closeButton()->click();
    // No event loop runs here, so a deferred delete has to be delivered by hand before the
    // QPointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bar.isNull());
}

}  // namespace
}  // namespace kt
