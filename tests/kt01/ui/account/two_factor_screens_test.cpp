/*
 * Drives the two-factor sign-in and enrolment screens, and checks the QR code renderer on its own.
 * In both screens the sixth digit typed submits the code, so tests usually wait for a visible
 * effect, such as authentication or an error text, instead of a task. Each screen is opened with a
 * token that must appear as the bearer of its requests. Enrolment requests its secret as it opens,
 * which means the setup route has to be installed first.
 */
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "account_fixture.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/account/account_form.h"
#include "kt01/ui/account/qr_code.h"
#include "kt01/ui/account/two_factor_enrol_screen.h"
#include "kt01/ui/account/two_factor_screen.h"

namespace kt {
namespace {

using test::TestReply;

// Serves both as the service's reply and as the text expected back from the QR code. The escaped
// "%40" must come through unchanged.
const QByteArray kOtpauth = "otpauth://totp/Kestrune:ana%40school.org?secret=JBFHX9CSUMMI2IFV&issuer=Kestrune";

class TwoFactorScreenTest : public test::AccountFixture {
protected:
    // Pushes a plain widget first, so that the code screen has something beneath it. The depth is
    // then 2, and closing the code screen brings it to 1.
    TwoFactorScreen* openCodeScreen(const QString& sessionToken = QStringLiteral("S"))
    {
        flow->push(new QWidget(flow));
        return open<TwoFactorScreen>(sessionToken);
    }
    static void waitUntilIdle(TwoFactorScreen* screen)
    {
        // Polls for up to ten seconds with the event loop running. A timeout is recorded as a
        // failure and the test continues.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isVerifying(); }, 10'000));
    }
};

TEST_F(TwoFactorScreenTest, TheSixthDigitSignsInWithoutAPress)
{
    const QString token = test::tokenExpiringIn(3600);
    server.route("POST", "/v1/auth/login/2fa", TestReply::json(200, R"({"accessToken":")" + token.toUtf8() + "\"}"));
    TwoFactorScreen* screen = openCodeScreen();
    QTest::keyClicks(screen->codeEdit(), QStringLiteral("12345"));
    // Five digits must neither submit nor enable the button, which proves that the sixth is what
    // triggers the request.
    EXPECT_TRUE(requestsTo("/v1/auth/login/2fa").isEmpty());
    EXPECT_FALSE(screen->verifyButton()->isEnabled());
    QTest::keyClicks(screen->codeEdit(), QStringLiteral("6"));
    // The key press starts the verification and hands back no task, so the test waits for the
    // state to change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.isAuthenticated(); }, 10'000));
    const auto sent = requestsTo("/v1/auth/login/2fa");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(test::jsonOf(sent[0].body), Json({{"totpCode", "123456"}}));
    EXPECT_EQ(sent[0].header("authorization"), "Bearer S");
    EXPECT_EQ(*state.token(), token);
    EXPECT_EQ(flow->depth(), 1) << "every pushed screen is closed";
}

TEST_F(TwoFactorScreenTest, OnlyDigitsAreKept)
{
    TwoFactorScreen* screen = openCodeScreen();
    QTest::keyClicks(screen->codeEdit(), QStringLiteral("1a2 b"));
    EXPECT_EQ(screen->codeEdit()->text(), QStringLiteral("12"));
    // Emptied so that the two digits already there do not use up room for the paste.
    screen->codeEdit()->clear();
    // A paste of letters and digits keeps the digits, at most six.
    server.route("POST", "/v1/auth/login/2fa", TestReply::json(401, R"({"error":"Wrong code"})"));
    // Nine digits remain after filtering, 987654321, and the first six are submitted as 987654.
    screen->codeEdit()->insert(QStringLiteral("x98-76 54321"));
    // The event loop has not run since the insertion, so the server cannot have recorded the
    // request yet. The waits below let it through.
    EXPECT_EQ(requestsTo("/v1/auth/login/2fa").size(), 0);
    waitUntilIdle(screen);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(test::jsonOf(requestsTo("/v1/auth/login/2fa").value(0).body), Json({{"totpCode", "987654"}}));
}

TEST_F(TwoFactorScreenTest, AWrongCodeEmptiesTheFieldAndShowsTheMessage)
{
    server.route("POST", "/v1/auth/login/2fa", TestReply::json(401, R"({"error":"Wrong code"})"));
    TwoFactorScreen* screen = openCodeScreen();
    QTest::keyClicks(screen->codeEdit(), QStringLiteral("111111"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->errorText().isEmpty(); }, 10'000));
    EXPECT_EQ(screen->errorText(), QStringLiteral("Wrong code"));
    // The field is emptied so that a new code can be typed straight away, with its sixth digit
    // submitting again.
    EXPECT_TRUE(screen->codeEdit()->text().isEmpty());
    EXPECT_FALSE(state.isAuthenticated());
    EXPECT_EQ(flow->top(), screen);
    screenshot(QStringLiteral("account_two_factor_code"), QSize(520, 640));
    // Typing again clears the message.
    QTest::keyClicks(screen->codeEdit(), QStringLiteral("2"));
    EXPECT_TRUE(screen->errorText().isEmpty());
}

TEST_F(TwoFactorScreenTest, AnEmptySessionTokenSendsNoAuthorization)
{
    server.route("POST", "/v1/auth/login/2fa", TestReply::json(401, R"({"message":"Session expired"})"));
    TwoFactorScreen* screen = openCodeScreen(QString());
    QTest::keyClicks(screen->codeEdit(), QStringLiteral("222222"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->errorText().isEmpty(); }, 10'000));
    // With an empty session token the header is left out entirely, not sent with an empty bearer
    // value.
    EXPECT_FALSE(requestsTo("/v1/auth/login/2fa").value(0).hasHeader("authorization"));
    EXPECT_EQ(screen->errorText(), QStringLiteral("Session expired"));
}

TEST_F(TwoFactorScreenTest, BackToLoginReturnsToTheScreenUnderneath)
{
    TwoFactorScreen* screen = openCodeScreen();
    QTest::mouseClick(screen->backButton(), Qt::LeftButton);
    EXPECT_EQ(flow->depth(), 1);
}

class TwoFactorEnrolScreenTest : public test::AccountFixture {
protected:
    // Opens enrolment above a plain widget and waits until the setup request has ended, in success
    // or failure. The setup route must be in place before this call.
    TwoFactorEnrolScreen* openEnrolment()
    {
        flow->push(new QWidget(flow));
        TwoFactorEnrolScreen* screen = open<TwoFactorEnrolScreen>(QStringLiteral("T"));
        waitForSetup(screen);
        return screen;
    }
    static void waitForSetup(TwoFactorEnrolScreen* screen)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isStartingSetup(); }, 10'000));
    }
    // The URI is spliced between two raw strings: the first ends with the quote that opens its
    // value and the second begins with the quote that closes it.
    void routeSetup()
    {
        server.route("POST", "/v1/auth/totp/setup",
            TestReply::json(200, R"({"otpauthUrl":")" + kOtpauth + R"(","manualEntryKey":"JBSWY3DPEHPK3PXP"})"));
    }
};

TEST_F(TwoFactorEnrolScreenTest, ShowsTheSecretAndCopiesItsKey)
{
    routeSetup();
    TwoFactorEnrolScreen* screen = openEnrolment();
    EXPECT_EQ(screen->otpauthUrl(), QString::fromLatin1(kOtpauth));
    EXPECT_EQ(screen->qrImage().size(), QSize(200, 200));
    EXPECT_EQ(requestsTo("/v1/auth/totp/setup").value(0).header("authorization"), "Bearer T");
    screen->copyButton()->click();
    // Comparing the whole list shows that exactly one copy took place, and that it held the manual
    // key and not the full URI.
    EXPECT_EQ(desktop.clipboardTexts, QStringList{QStringLiteral("JBFHX9CSUMMI2IFV")});
    EXPECT_EQ(snackBarText(), appStrings()->twoFactorEnrolKeyCopied());
    screenshot(QStringLiteral("account_two_factor_enrol"), QSize(520, 860));
}

TEST_F(TwoFactorEnrolScreenTest, FiveDigitsAreRefusedWithoutARequest)
{
    routeSetup();
    TwoFactorEnrolScreen* screen = openEnrolment();
    QTest::keyClicks(screen->codeEdit(), QStringLiteral("12345"));
    // Unlike on the sign-in code screen, the button reacts to five digits here: click() does
    // nothing on a disabled button, so the error below shows that it was enabled.
    screen->verifyButton()->click();
    EXPECT_EQ(screen->verifyError(), appStrings()->twoFactorScreenInvalidCode());
    EXPECT_TRUE(requestsTo("/v1/auth/totp/verify").isEmpty());
}

TEST_F(TwoFactorEnrolScreenTest, AVerifiedCodeSignsIn)
{
    routeSetup();
    const QString token = test::tokenExpiringIn(3600);
    server.route("POST", "/v1/auth/totp/verify", TestReply::json(200, R"({"accessToken":")" + token.toUtf8() + "\"}"));
    TwoFactorEnrolScreen* screen = openEnrolment();
    // No button press follows, because the sixth digit submits here as well.
    QTest::keyClicks(screen->codeEdit(), QStringLiteral("654321"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.isAuthenticated(); }, 10'000));
    EXPECT_EQ(test::jsonOf(requestsTo("/v1/auth/totp/verify").value(0).body), Json({{"totpCode", "654321"}}));
    EXPECT_EQ(flow->depth(), 1);
}

TEST_F(TwoFactorEnrolScreenTest, ARefusedCodeEmptiesTheField)
{
    routeSetup();
    server.route("POST", "/v1/auth/totp/verify", TestReply::json(400, R"({"error":"Code expired"})"));
    TwoFactorEnrolScreen* screen = openEnrolment();
    QTest::keyClicks(screen->codeEdit(), QStringLiteral("654321"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->verifyError().isEmpty(); }, 10'000));
    EXPECT_EQ(screen->verifyError(), QStringLiteral("Code expired"));
    // As on the sign-in screen, a refused code is cleared while its message stays visible.
    EXPECT_TRUE(screen->codeEdit()->text().isEmpty());
}

TEST_F(TwoFactorEnrolScreenTest, RetryRepeatsTheSetupWithTheSameToken)
{
    server.route("POST", "/v1/auth/totp/setup", TestReply::json(500, R"({"message":"Setup unavailable"})"));
    TwoFactorEnrolScreen* screen = openEnrolment();
    EXPECT_EQ(screen->setupError(), QStringLiteral("Setup unavailable"));
    EXPECT_TRUE(screen->retryButton()->isVisibleTo(screen));
    // Replaces the failing reply before the retry, as the click starts a new setup request.
    routeSetup();
    screen->retryButton()->click();
    waitForSetup(screen);
    EXPECT_FALSE(screen->setupError().has_value());
    EXPECT_EQ(screen->otpauthUrl(), QString::fromLatin1(kOtpauth));
    const auto setups = requestsTo("/v1/auth/totp/setup");
    ASSERT_EQ(setups.size(), 2);
    EXPECT_EQ(setups[0].header("authorization"), "Bearer T");
    // The same bearer on both requests shows that the screen keeps its token after a failed setup.
    EXPECT_EQ(setups[1].header("authorization"), "Bearer T");
}

TEST_F(TwoFactorEnrolScreenTest, ASuccessWithoutAUriIsASetupError)
{
    // Status 200 alone is not enough: without the URI there is nothing to draw as a QR code, so
    // the screen reports its own general message.
    server.route("POST", "/v1/auth/totp/setup", TestReply::json(200, R"({"manualEntryKey":"K"})"));
    TwoFactorEnrolScreen* screen = openEnrolment();
    EXPECT_EQ(screen->setupError(), QStringLiteral("Could not start two-factor setup."));
}

// The picture an authenticator application scans must decode to the otpauth URI.
TEST(QrCodeTest, DecodesToTheText)
{
    const QImage image = renderQrCode(QString::fromLatin1(kOtpauth), 200, 10);
    ASSERT_EQ(image.size(), QSize(200, 200));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << "the margin is white";
    // The decoder is an optional external program. The size and margin checks above run
    // regardless, and only the decoding is skipped when it is absent.
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty())
        GTEST_SKIP() << "zbarimg (Debian zbar-tools) is not installed; the QR code was not decoded";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qr.png"));
    ASSERT_TRUE(image.save(path));
    QProcess zbar;
    // With --raw the decoder prints the text without a symbol type prefix, and trimmed() below
    // removes the line break at the end.
    zbar.start(zbarimg, {QStringLiteral("--quiet"), QStringLiteral("--raw"), path});
    ASSERT_TRUE(zbar.waitForFinished(10'000));
    EXPECT_EQ(zbar.readAllStandardOutput().trimmed(), kOtpauth);
}

TEST(QrCodeTest, ATextTooLongForAnySymbolGivesNoImage)
{
    // The largest QR symbol holds 7,089 characters, and that only for digits, so 8,000 letters
    // cannot fit at any size. The result is then a null image.
    EXPECT_TRUE(renderQrCode(QString(8000, u'x'), 200, 10).isNull());
}

}  // namespace
}  // namespace kt
