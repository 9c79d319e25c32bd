/*
 * Exercises three pickers without a surrounding screen: the session count box, the distribution
 * dropdown and the colour dialog. Both combo box pickers are tested for a stored value that is not
 * among their choices: it is shown as an extra entry and disappears once the user picks something
 * else. Picks are simulated through choose(), and callbacks collect what was reported. The colour
 * dialog reports only when it is accepted, so selecting a swatch and then rejecting must leave the
 * collected list empty.
 */
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "kt01/ui/pickers/color_picker_dialog.h"
#include "kt01/ui/pickers/distribution_dropdown.h"
#include "kt01/ui/pickers/session_count_picker.h"
#include "kt01/ui/support/screenshot.h"

namespace kt {
namespace {

QStringList itemsOf(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

// What a user's pick does: the index changes, then the pick is reported.
void choose(QComboBox& combo, int index)
{
    // Setting the index from code does not emit activated(), which Qt reserves for user
    // interaction. The signal is therefore emitted by hand, and after the change, so that a
    // handler reading the current index sees the new one.
    combo.setCurrentIndex(index);
    Q_EMIT combo.activated(index);
}

TEST(SessionCountPickerTest, OffersOneToTheMaximum)
{
    // Row n holds the count n + 1, so the rows run from 0 to 29 for a maximum of 30, and only the
    // first uses the singular.
    SessionCountPicker picker(4, 30, {});
    ASSERT_EQ(picker.comboBox()->count(), 30);
    EXPECT_EQ(picker.comboBox()->itemText(0), QStringLiteral("1 session"));
    EXPECT_EQ(picker.comboBox()->itemText(29), QStringLiteral("30 sessions"));
    EXPECT_EQ(picker.shownCount(), 4);
}

TEST(SessionCountPickerTest, AStoredCountBeyondTheChoicesIsShownUntilAnotherIsPicked)
{
    std::vector<int> chosen;
    // The stored 12 exceeds the maximum of 10, so the box holds the ten choices plus one extra
    // entry, eleven in all.
    SessionCountPicker picker(12, 10, [&](int count) { chosen.push_back(count); });
    EXPECT_EQ(picker.shownCount(), 12);
    EXPECT_EQ(picker.comboBox()->count(), 11);
    // Row 2 is still "3 sessions", so the extra entry does not shift the regular ones. The pick
    // reports 3 once and removes the 12, leaving ten rows.
    choose(*picker.comboBox(), 2);  // "3 sessions"
    EXPECT_EQ(chosen, std::vector<int>{3});
    EXPECT_EQ(picker.comboBox()->count(), 10);
    EXPECT_EQ(picker.shownCount(), 3);
}

TEST(DistributionDropdownTest, ChoicesAndShownValues)
{
    struct Case {
        int count;
        QString current;
        QString shown;
        QStringList options;
        bool warns;
    };
    // The offered splits of 3 list their parts in ascending order. That is why "2+1" is not among
    // them although it has the same sum as "1+2".
    const QStringList three{QStringLiteral("1+1+1"), QStringLiteral("1+2"), QStringLiteral("3")};
    const std::vector<Case> cases = {
        {3, QStringLiteral("1+2"), QStringLiteral("1+2"), three, false},
        // Stored but not offered: shown as it is, and it adds up, so no warning.
        {3, QStringLiteral("2+1"), QStringLiteral("2+1"), three, false},
        {3, QString(), QStringLiteral("1+1+1"), three, false},
        {3, QStringLiteral("2+2"), QStringLiteral("2+2"), three, true},
        {8, QString(), QStringLiteral("1+1+1+1+1+1+1+1"), {}, false},
        {8, QStringLiteral("4+4"), QStringLiteral("4+4"), {}, false},
    };
    for (const Case& c : cases) {
        DistributionDropdown dropdown(c.count, c.current, {});
        // With no stored text the split into single sessions is shown: "1+1+1" for 3, eight ones
        // for 8.
        EXPECT_EQ(dropdown.shownText(), c.shown) << c.current.toStdString();
        // options() leaves out a stored extra, so "2+1" and "2+2" still give the same three
        // choices.
        EXPECT_EQ(dropdown.options(), c.options) << c.current.toStdString();
        EXPECT_EQ(dropdown.warning().has_value(), c.warns) << c.current.toStdString();
        // Above 7 sessions there is no combo box and no list of options, only the shown text. The
        // cases use 3 and 8, one on each side of that limit.
        EXPECT_EQ(dropdown.comboBox() == nullptr, c.count > 7);
    }
}

TEST(DistributionDropdownTest, WarningsNameTheProblem)
{
    // 2 + 2 makes 4, not 3, so the message carries both numbers. Text that cannot be read as a sum
    // gets the format message instead, and a matching sum gives no warning.
    EXPECT_EQ(DistributionDropdown::checkDistribution(QStringLiteral("2+2"), 3),
        QStringLiteral("Distribution sum (4) must equal session count (3)"));
    EXPECT_EQ(DistributionDropdown::checkDistribution(QStringLiteral("two"), 3),
        QStringLiteral("Invalid distribution format: two"));
    EXPECT_EQ(DistributionDropdown::checkDistribution(QStringLiteral("1+2"), 3), std::nullopt);
}

TEST(DistributionDropdownTest, ChoosingCallsBackAndDropsTheStoredExtra)
{
    QStringList chosen;
    DistributionDropdown dropdown(3, QStringLiteral("2+2"), [&](const QString& text) { chosen << text; });
    ASSERT_NE(dropdown.comboBox(), nullptr);
    // Here the stored extra comes first, which moves the regular choices down by one.
    EXPECT_EQ(itemsOf(*dropdown.comboBox()),
        (QStringList{QStringLiteral("2+2"), QStringLiteral("1+1+1"), QStringLiteral("1+2"), QStringLiteral("3")}));
    // With "2+2" in row 0, row 3 is "3". Once it is picked the extra is gone, the box matches
    // options() again and the warning disappears with the bad value.
    choose(*dropdown.comboBox(), 3);
    EXPECT_EQ(dropdown.shownText(), QStringLiteral("3"));
    EXPECT_EQ(chosen, QStringList{QStringLiteral("3")});
    EXPECT_EQ(dropdown.options(), itemsOf(*dropdown.comboBox()));
    EXPECT_FALSE(dropdown.warning().has_value());
}

TEST(ColorPickerDialogTest, OkReportsTheSelectionAndCancelNothing)
{
    const QList<KTColor> palette = KTColor::getTimetablePalette();
    std::vector<KTColor> reported;
    {
        ColorPickerDialog dialog(palette[0], [&](const KTColor& color) { reported.push_back(color); });
        ASSERT_EQ(dialog.swatches().size(), 36U);
        // The dialog opens with the swatch of the colour it was given checked; swatches follow the
        // order of the palette.
        EXPECT_TRUE(dialog.swatches()[0]->isChecked());
        QTest::mouseClick(dialog.swatches()[5], Qt::LeftButton);
        EXPECT_EQ(dialog.selectedColor(), palette[5]);
        // Swatches are exclusive: checking the sixth has to release the first.
        EXPECT_FALSE(dialog.swatches()[0]->isChecked());
        EXPECT_EQ(dialog.preview()->text(), palette[5].hex());
        EXPECT_TRUE(test::saveScreenshot(dialog, QStringLiteral("color_picker"), dialog.sizeHint()));
        dialog.reject();
    }
    // The selection had changed to palette[5] before the rejection, so an empty list shows that
    // selecting alone does not call back.
    EXPECT_TRUE(reported.empty());
    ColorPickerDialog dialog(palette[0], [&](const KTColor& color) { reported.push_back(color); });
    // Selects from code rather than by a click; OK must report this colour exactly once.
    dialog.selectColor(palette[7]);
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("OK"))
            button->click();
    }
    EXPECT_EQ(reported, std::vector<KTColor>{palette[7]});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace kt
