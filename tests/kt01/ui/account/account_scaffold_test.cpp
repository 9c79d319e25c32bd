/*
 * Checks the parts that the account screens share: the input rules, the form field, the busy
 * button, the page card and the flow that stacks screens, shows snack bars and reports a sign-in.
 * The two rule tests run without a window. The others use the fixture's flow as the parent of
 * their widgets or drive the flow itself.
 */
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "account_fixture.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/account/account_form.h"
#include "kt01/ui/account/account_page.h"
#include "kt01/utils/clock.h"

namespace kt {
namespace {

using test::AccountFixture;

struct EmailCase {
    const char* typed;
    // Empty: valid.
    QString expected;
};

// Blanks and tabs at both ends go before anything is checked, so an address of blanks alone counts
// as missing and not as malformed. After the last dot a single letter is refused, and so is a
// letter followed by a digit.
TEST(EmailRuleTest, TrimsThenChecksThePattern)
{
    const auto strings = appStrings();
    const std::vector<EmailCase> cases = {
        {"ana@school.org", {}},
        {"  ana.mar_tí@school.org  ", strings->loginScreenEmailInvalid()},
        {"  ana.mar+tt@sub.school.org\t", {}},
        {"", strings->loginScreenEmailRequired()},
        {"   ", strings->loginScreenEmailRequired()},
        {"a@b", strings->loginScreenEmailInvalid()},
        {"a@b.c", strings->loginScreenEmailInvalid()},
        {"a@b.c1", strings->loginScreenEmailInvalid()},
        {"a b@c.org", strings->loginScreenEmailInvalid()},
        {"@c.org", strings->loginScreenEmailInvalid()},
    };
    // The rule gives no value for a valid address; value_or turns that into the empty string used
    // in the table.
    for (const EmailCase& c : cases)
        EXPECT_EQ(emailError(QString::fromUtf8(c.typed)).value_or(QString()), c.expected) << c.typed;
}

TEST(RequiredRuleTest, BlanksAreEmpty)
{
    const auto rule = requiredRule(QStringLiteral("Required."));
    EXPECT_EQ(rule(QStringLiteral(" \t ")), QStringLiteral("Required."));
    EXPECT_FALSE(rule(QStringLiteral(" x ")).has_value());
}

class AccountScaffoldTest : public AccountFixture { };

TEST_F(AccountScaffoldTest, PasswordFieldKeepsBlanksAndTogglesItsEcho)
{
    FormField field(QStringLiteral("Password"), QString(), FormField::Kind::password, flow);
    // Unlike an address, a password keeps its outer blanks, since they may be part of it.
    QTest::keyClicks(field.edit(), QStringLiteral(" secret "));
    EXPECT_EQ(field.text(), QStringLiteral(" secret "));
    EXPECT_TRUE(field.isObscured());
    field.toggleObscured();
    EXPECT_FALSE(field.isObscured());
    EXPECT_EQ(field.edit()->echoMode(), QLineEdit::Normal);
}

TEST_F(AccountScaffoldTest, FieldShowsItsRulesMessageUntilValid)
{
    FormField field(QStringLiteral("Email"), QString(), FormField::Kind::email, flow);
    field.setRule(emailError);
    field.edit()->setText(QStringLiteral("a@b"));
    EXPECT_FALSE(field.validate());
    EXPECT_EQ(field.errorText(), appStrings()->loginScreenEmailInvalid());
    // The field is validated again after the change; that second call is what must clear the
    // message of the first.
    field.edit()->setText(QStringLiteral("a@b.org"));
    EXPECT_TRUE(field.validate());
    EXPECT_TRUE(field.errorText().isEmpty());
}

TEST_F(AccountScaffoldTest, BusyButtonHidesItsLabelAndRefusesClicks)
{
    BusyButton button(QStringLiteral("Sign In"), BusyButton::Look::filled, flow);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    button.setBusy(true);
    EXPECT_FALSE(button.isEnabled());
    // The text is empty while busy, so the button has to keep its label elsewhere to bring it back
    // afterwards.
    EXPECT_TRUE(button.text().isEmpty());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    button.setBusy(false);
    EXPECT_EQ(button.text(), QStringLiteral("Sign In"));
    // Qt reads a single & in a button's text as a shortcut mark and shows && as one plain &, so
    // the label is doubled before it is set.
    BusyButton ampersand(QStringLiteral("Verify & continue"), BusyButton::Look::filled, flow);
    EXPECT_EQ(ampersand.text(), QStringLiteral("Verify && continue")) << "no shortcut mark";
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(AccountScaffoldTest, CardIsAtMost440Wide)
{
    auto* page = new AccountPage(flow);
    page->addHeader(QStringLiteral("lock"), QStringLiteral("Title"), QStringLiteral("Subtitle"));
    flow->push(page);
    // The window is far wider than the limit, so the limit alone holds the card's width down. The
    // layout has to be activated before the width is read, and the lower bound of 300 rules out a
    // card that was not laid out.
    window.resize(1200, 800);
    QApplication::sendPostedEvents();
    page->layout()->activate();
    EXPECT_LE(page->card()->width(), AccountPage::kCardMaxWidth);
    EXPECT_GT(page->card()->width(), 300);
}

TEST_F(AccountScaffoldTest, StackPushesPopsAndResets)
{
    auto* root = new QWidget(flow);
    flow->push(root);
    QPointer<QWidget> second = new QWidget(flow);
    flow->push(second);
    QPointer<QWidget> third = new QWidget(flow);
    // The third screen takes the second's place, so the depth stays at 2. The flow deletes the
    // replaced screen later, and settle runs that deletion so the QPointer turns null.
    flow->replaceTop(third);
    EXPECT_EQ(flow->depth(), 2);
    EXPECT_EQ(flow->top(), third.data());
    settle();
    EXPECT_TRUE(second.isNull());
    flow->popToRoot();
    EXPECT_EQ(flow->top(), root);
    flow->pop();
    EXPECT_EQ(flow->depth(), 1) << "the bottom screen stays";
    auto* fresh = new QWidget(flow);
    flow->resetTo(fresh);
    EXPECT_EQ(flow->depth(), 1);
    EXPECT_EQ(flow->top(), fresh);
}

TEST_F(AccountScaffoldTest, SnackBarsLastFourSeconds)
{
    ManualClock clock;
    // The manual clock must be in place before the snack bar appears, so that its time is counted
    // on it. At 3999 ms the bar still shows; one more makes 4000 and it is gone.
    ScopedClock scoped(clock);
    flow->showError(QStringLiteral("Nope"));
    EXPECT_EQ(snackBarText(), QStringLiteral("Nope"));
    clock.advance(std::chrono::milliseconds(3999));
    EXPECT_EQ(snackBarText(), QStringLiteral("Nope"));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(snackBarText().isEmpty());
}

TEST_F(AccountScaffoldTest, TellsWhenTheStateHoldsAValidToken)
{
    int signedIn = 0;
    QObject::connect(flow, &AccountFlow::signedIn, [&signedIn] { ++signedIn; });
    // A lifetime of -60 seconds gives a token that ran out a minute ago. The state takes it, but
    // the flow must not report a sign-in.
    test::waitForTask(state.setToken(test::tokenExpiringIn(-60)));
    EXPECT_EQ(signedIn, 0) << "an expired token signs nobody in";
    test::waitForTask(state.setToken(test::tokenExpiringIn(3600)));
    EXPECT_EQ(signedIn, 1);
}

}  // namespace
}  // namespace kt
