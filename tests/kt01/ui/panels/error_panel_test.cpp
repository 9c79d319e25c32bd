/*
 * Exercises the error panel as a user and as a screen reader would meet it. One test clicks the
 * details toggle twice and follows button text, accessible name and label visibility through both
 * states, with a screenshot of each. The other walks the child widgets and collects their semantic
 * roles. Both construct the panel directly on the fixture's document, without the factory.
 */
#include "kt01/ui/panels/error_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "kt01/ui/panels/panel_semantics.h"
#include "kt01/ui/support/panel_fixture.h"
#include "kt01/ui/support/screenshot.h"

namespace kt {
namespace {

class ErrorPanelTest : public test::PanelFixture { };

// Collects the texts of labels that isVisible() reports as shown. The panel itself must be shown
// first: a child of a hidden window counts as invisible, and the list would come back empty.
QStringList visibleTexts(const QWidget& panel)
{
    QStringList texts;
    for (const QLabel* label : panel.findChildren<QLabel*>()) {
        if (label->isVisible())
            texts << label->text();
    }
    return texts;
}

TEST_F(ErrorPanelTest, TogglesItsDetails)
{
    const QString details = QStringLiteral("Required interface: Roomable\nEntity type: Professor");
    ErrorPanel panel(*document, QStringLiteral("The selected entity does not support this panel."), details);
    panel.resize(600, 480);
    panel.show();
    // An error panel has no state to save, so code that reads panelState() has to allow for null.
    EXPECT_EQ(panel.panelState(), nullptr);
    EXPECT_TRUE(visibleTexts(panel).contains(QStringLiteral("An Error Occurred")));
    EXPECT_TRUE(visibleTexts(panel).contains(QStringLiteral("The selected entity does not support this panel.")));
    EXPECT_EQ(panel.detailsToggle()->text(), QStringLiteral("Show Details"));
    EXPECT_EQ(panel.detailsToggle()->accessibleName(), QStringLiteral("Show error details"));
    EXPECT_FALSE(panel.detailsLabel()->isVisible());
    EXPECT_TRUE(test::saveScreenshot(panel, QStringLiteral("error_panel_collapsed")));

    // A simulated click goes through the button's signal, so the wiring is tested along with the
    // toggling.
    QTest::mouseClick(panel.detailsToggle(), Qt::LeftButton);
    EXPECT_TRUE(panel.detailsShown());
    EXPECT_EQ(panel.detailsToggle()->text(), QStringLiteral("Hide Details"));
    EXPECT_EQ(panel.detailsToggle()->accessibleName(), QStringLiteral("Hide error details"));
    ASSERT_TRUE(panel.detailsLabel()->isVisible());
    EXPECT_EQ(panel.detailsLabel()->text(), details);  // line breaks kept
    // Tested as a mask, so other interaction flags may be set as well.
    EXPECT_TRUE(panel.detailsLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(test::saveScreenshot(panel, QStringLiteral("error_panel_expanded")));

    QTest::mouseClick(panel.detailsToggle(), Qt::LeftButton);
    EXPECT_FALSE(panel.detailsShown());
    EXPECT_FALSE(panel.detailsLabel()->isVisible());
}

TEST_F(ErrorPanelTest, DescribesItselfForAssistiveTechnology)
{
    ErrorPanel panel(*document, QStringLiteral("Entity does not support wishes"), QString());
    QStringList roles;
    for (const QWidget* child : panel.findChildren<QWidget*>()) {
        if (!semanticsRole(child).isEmpty())
            roles << semanticsRole(child);
        if (semanticsRole(child) == QStringLiteral("error")) {
            EXPECT_EQ(child->accessibleName(), QStringLiteral("Error"));
            EXPECT_EQ(child->accessibleDescription(), QStringLiteral("Entity does not support wishes"));
        }
    }
    // Sorting makes the comparison independent of the order in which the children were created.
    // Duplicates stay in the list, so a second widget with the button role would fail the test.
    roles.sort();
    EXPECT_EQ(roles,
        (QStringList{
            QStringLiteral("button"), QStringLiteral("error"), QStringLiteral("excluded"), QStringLiteral("header")}));
    // The toggle is there even without details.
    EXPECT_TRUE(panel.detailsToggle() != nullptr);
}

}  // namespace
}  // namespace kt
