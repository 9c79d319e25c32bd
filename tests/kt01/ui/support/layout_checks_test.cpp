#include "layout_checks.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace kt::test {
namespace {

// A plain host of fixed size whose children are placed by hand, so each case sets the geometry
// it is about.
class LayoutChecksTest : public ::testing::Test {
protected:
    LayoutChecksTest() { host.resize(400, 200); }

    QLabel* labelAt(const QString& text, const QRect& geometry)
    {
        auto* label = new QLabel(text, &host);
        label->setGeometry(geometry);
        return label;
    }

    QWidget host;
};

TEST_F(LayoutChecksTest, ALabelTooNarrowForItsTextIsCutOff)
{
    QLabel* label = labelAt(QStringLiteral("A label whose text is long"), QRect(10, 10, 30, 30));
    const WidgetFaults faults = clippedWidgets(host);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults.front().find("A label whose text is long"), std::string::npos) << faults.front();

    label->resize(label->sizeHint());
    EXPECT_EQ(clippedWidgets(host), WidgetFaults());

    // Wrapped, the same text needs height instead of width.
    label->setWordWrap(true);
    label->resize(60, 10);
    EXPECT_EQ(clippedWidgets(host).size(), 1u);
    label->resize(60, label->heightForWidth(60));
    EXPECT_EQ(clippedWidgets(host), WidgetFaults());
}

TEST_F(LayoutChecksTest, AButtonBelowItsSizeHintOrOutOfItsParentIsCutOff)
{
    auto* button = new QPushButton(QStringLiteral("Create my school"), &host);
    button->setGeometry(QRect(QPoint(0, 0), button->sizeHint() - QSize(10, 0)));
    EXPECT_EQ(clippedWidgets(host).size(), 1u);

    button->resize(button->sizeHint());
    EXPECT_EQ(clippedWidgets(host), WidgetFaults());

    button->move(host.width() - button->width() / 2, 0);
    const WidgetFaults faults = clippedWidgets(host);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults.front().find("reaches out of its parent"), std::string::npos) << faults.front();
}

// A bar its owner made thinner than its text would need is drawn as meant, not cut off.
TEST_F(LayoutChecksTest, ASizeTheOwnerFixedIsNotCutOff)
{
    auto* bar = new QProgressBar(&host);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setGeometry(0, 0, 200, 4);
    EXPECT_EQ(clippedWidgets(host), WidgetFaults());
}

TEST_F(LayoutChecksTest, TextAgainstTheContrastRuleIsFound)
{
    host.setAutoFillBackground(true);
    QLabel* label = labelAt(QStringLiteral("Saved"), QRect(10, 10, 120, 30));
    const auto paint = [&](const QColor& background, const QColor& text) {
        QPalette palette;
        palette.setColor(QPalette::Window, background);
        palette.setColor(QPalette::WindowText, text);
        host.setPalette(palette);
    };

    paint(QColor(0x15, 0x17, 0x1c), QColor(0xf4, 0xf5, 0xf7));
    EXPECT_EQ(textsAgainstTheContrastRule(host), WidgetFaults());

    // Dark text on a dark ground, and a light text hardly lighter than its ground.
    paint(QColor(0x15, 0x17, 0x1c), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(textsAgainstTheContrastRule(host).size(), 1u);
    paint(QColor(0xd0, 0xd0, 0xd0), QColor(0xf8, 0xf8, 0xf8));
    EXPECT_EQ(textsAgainstTheContrastRule(host).size(), 1u);

    paint(QColor(0xf4, 0xf5, 0xf7), QColor(0x15, 0x17, 0x1c));
    EXPECT_EQ(textsAgainstTheContrastRule(host), WidgetFaults());

    // A label only partly in view is not judged.
    label->move(10, 190);
    paint(QColor(0x15, 0x17, 0x1c), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(textsAgainstTheContrastRule(host), WidgetFaults());
}

}  // namespace
}  // namespace kt::test
