/*
 * Checks the country and year picker, the quick setup dialog around it and the summary dialog that
 * follows. A Loader coroutine supplies the school systems; the picker chooses a country from the
 * interface language, lists that country's years as checkboxes and reports the ticked years to a
 * callback, which in the dialog decides whether Create is enabled. The test loaders finish without
 * suspending, so a picker is ready, or has failed, as soon as it is constructed and no event loop
 * is needed. Most cases fix the language to Spanish first, because the default country depends on
 * it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/support/app_language.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/welcome/quick_school_setup_dialog.h"
#include "kt01/ui/welcome/school_system_selector.h"
#include "support/console_capture.h"

using namespace kt;

namespace {

// Overloads beside the C library's system(const char*); the two arguments are what selects this
// one. It nests with cycle() and year(), so that fixedData() reads like the tree it builds.
SchoolSystem system(const QString& country, std::vector<SchoolCycle> cycles)
{
    SchoolSystem result;
    result.country = country;
    result.cycles = std::move(cycles);
    return result;
}

SchoolCycle cycle(const QString& name, std::vector<SchoolYear> years)
{
    SchoolCycle result;
    result.name = name;
    result.years = std::move(years);
    return result;
}

SchoolYear year(const QString& name, QStringList lectures)
{
    SchoolYear result;
    result.name = name;
    result.lectures = std::move(lectures);
    return result;
}

// Small data with one case for each rule: years with two, one and no lectures, countries whose
// displayed name differs from their key (USA, UK), and a country without cycles. Spain comes first
// in the data but not in the alphabet, which tells data order from display order.
SchoolSystemSelector::Loader fixedData()
{
    // The lambda captures nothing and builds the data in its body. Captures of a coroutine lambda
    // live in the lambda object, not in the coroutine's frame, so they would tie the task to the
    // Loader's lifetime.
    return []() -> QCoro::Task<SchoolSystemData> {
        SchoolSystemData data;
        data.systems = {
            system("Spain",
                {cycle("Primaria", {year("1º", {"Matemáticas", "Lengua"}), year("2º", {"Matemáticas"})}),
                    cycle("ESO", {year("1º ESO", {})})}),
            system("USA", {cycle("Elementary", {year("Grade 1", {"Math"})})}),
            system("UK", {cycle("Key Stage 1", {year("Year 1", {"English"})})}),
            system("Narnia", {}),
        };
        co_return data;
    };
}

SchoolSystemSelector::Loader failingData()
{
    return []() -> QCoro::Task<SchoolSystemData> {
        // The co_return below is not reached, but it makes this lambda a coroutine. Without it the
        // exception would leave the call itself instead of travelling through the task to whoever
        // awaits it.
        throw FileSystemException(QStringLiteral("no such resource"));
        co_return SchoolSystemData{};
    };
}

// Gives the texts in row order, so that a comparison checks sorting as well as content.
QStringList comboTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

}  // namespace

TEST(SchoolSystemSelectorTest, CountriesSortedByDisplayNameWithTheInterfaceCountrySelected)
{
    // The interface's language chooses the country; English reads the desktop's region (below).
    test::ScopedDefaultLocale spanish(QStringLiteral("es"));
    SchoolSystemSelector selector({}, fixedData());
    ASSERT_FALSE(selector.isLoading());
    ASSERT_TRUE(selector.hasData());
    // Sorting goes by the displayed name: the keys UK and USA appear as "United Kingdom" and
    // "United States".
    EXPECT_EQ(comboTexts(selector.countryBox()), QStringList({"Narnia", "Spain", "United Kingdom", "United States"}));
    EXPECT_EQ(selector.countryBox()->currentText(), "Spain");
    // The index refers to the loaded data, not to the box: Spain is system 0 although it stands in
    // row 1, after Narnia.
    EXPECT_EQ(selector.selectedSystem(), std::optional<std::size_t>(0));
    EXPECT_EQ(selector.cycleTitles(), QStringList({"Primaria", "ESO"}));
}

// A language without a country of its own in the data leaves the first system selected.
TEST(SchoolSystemSelectorTest, WithoutACountryOfTheLanguageTheFirstSystemIsSelected)
{
    test::ScopedDefaultLocale italian(QStringLiteral("it"));
    SchoolSystemSelector selector({}, fixedData());
    // Italian asks for Italy, which the data lacks. The fallback is the first system of the data,
    // Spain, and not the first row of the sorted box, which is Narnia.
    EXPECT_EQ(selector.selectedSystem(), std::optional<std::size_t>(0));
    EXPECT_EQ(selector.countryBox()->currentText(), "Spain");
}

TEST(SchoolSystemSelectorTest, ThePreferredCountryIsTheInterfaceLanguagesOne)
{
    // `country` is a key of the data ("USA"), not a displayed name ("United States"); nullopt
    // means the language has no preferred country.
    struct Case {
        const char* interfaceLocale;
        const char* systemLocale;
        std::optional<QString> country;
    };
    // For German, Spanish, Catalan or French the desktop's region has no say: "es" on es_MX still
    // gives Spain. Portuguese and English do read it, so "pt" on pt_BR gives Brazil, and they fall
    // back to Portugal and USA when the desktop speaks another language, as with "en" on de_DE.
    const Case cases[] = {
        {"de", "C", QStringLiteral("Germany")},
        {"de", "en_GB", QStringLiteral("Germany")},
        {"es", "es_MX", QStringLiteral("Spain")},
        {"ca", "es_ES", QStringLiteral("Catalonia")},
        {"fr", "fr_CA", QStringLiteral("France")},
        {"it", "it_IT", QStringLiteral("Italy")},
        {"et", "et_EE", QStringLiteral("Estonia")},
        {"pt", "pt_PT", QStringLiteral("Portugal")},
        {"pt", "pt_BR", QStringLiteral("Brazil")},
        {"pt", "en_US", QStringLiteral("Portugal")},
        {"en", "en_US", QStringLiteral("USA")},
        {"en", "en_GB", QStringLiteral("UK")},
        {"en", "en_AU", QStringLiteral("Australia")},
        {"en", "en_NZ", QStringLiteral("New Zealand")},
        {"en", "en_IE", QStringLiteral("Ireland")},
        {"en", "en_ZA", QStringLiteral("South Africa")},
        {"en", "en_PH", QStringLiteral("Philippines")},
        {"en", "de_DE", QStringLiteral("USA")},
        {"en", "C", QStringLiteral("USA")},
        {"ja", "ja_JP", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            SchoolSystemSelector::preferredCountry(QLocale(c.interfaceLocale), QLocale(c.systemLocale)), c.country)
            << c.interfaceLocale << " on " << c.systemLocale;
}

TEST(SchoolSystemSelectorTest, YearRowsCountTheirLecturesIncludingZero)
{
    test::ScopedDefaultLocale spanish(QStringLiteral("es"));
    SchoolSystemSelector selector({}, fixedData());
    const auto& rows = selector.yearRows();
    // Rows of the country's cycles form one flat list: 0 and 1 belong to Primaria, 2 to ESO.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].subtitle->text(), "2 lectures");
    EXPECT_EQ(rows[1].subtitle->text(), "1 lectures");
    EXPECT_EQ(rows[2].subtitle->text(), "0 lectures");
}

TEST(SchoolSystemSelectorTest, TickingReportsYearsInTickOrderAndCountryChangeClears)
{
    test::ScopedDefaultLocale spanish(QStringLiteral("es"));
    // Declared before the selector, whose callback writes here through a reference.
    std::vector<QStringList> reports;
    SchoolSystemSelector selector(
        [&reports](const std::vector<SchoolYear>& years) {
            QStringList names;
            for (const SchoolYear& y : years)
                names << y.name;
            reports.push_back(names);
        },
        fixedData());
    // Row 2 is ticked before row 0 so that tick order and row order differ; the report must begin
    // with "1º ESO". Each tick produces one report.
    selector.yearRows()[2].box->setChecked(true);
    selector.yearRows()[0].box->setChecked(true);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back(), QStringList({"1º ESO", "1º"}));
    selector.yearRows()[2].box->setChecked(false);
    EXPECT_EQ(reports.back(), QStringList({"1º"}));

    QComboBox* box = selector.countryBox();
    const int uk = box->findText("United Kingdom");
    box->setCurrentIndex(uk);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
    // the signal is sent by hand.
    Q_EMIT box->activated(uk);
    // The previous report held "1º", so an empty list here means the clearing was itself reported
    // to the callback.
    EXPECT_EQ(reports.back(), QStringList());
    EXPECT_TRUE(selector.selectedYears().empty());
    EXPECT_EQ(selector.cycleTitles(), QStringList({"Key Stage 1"}));
}

TEST(SchoolSystemSelectorTest, UnreadableDataShowsTheFailureText)
{
    test::ConsoleCapture console;
    SchoolSystemSelector selector({}, failingData());
    // A failure ends loading too: the picker is neither loading nor in possession of data, and a
    // label carries the message.
    EXPECT_FALSE(selector.isLoading());
    EXPECT_FALSE(selector.hasData());
    ASSERT_NE(selector.messageLabel(), nullptr);
    EXPECT_EQ(selector.messageLabel()->text(), "Failed to load data.");
    EXPECT_TRUE(console.contains("Error loading school systems: "));
}

// A German interface opens the quick setup on Germany, with German years, not on Spain.
TEST(SchoolSystemSelectorTest, ShippedDataOpensOnTheCountryOfTheLanguage)
{
    test::ScopedAppLanguage german(QStringLiteral("de"));
    // Without a loader argument the picker reads the data shipped with the program, so the count
    // and the names below have to follow that data when it changes.
    SchoolSystemSelector selector({});
    ASSERT_TRUE(selector.hasData());
    EXPECT_EQ(selector.countryBox()->currentText(), "Deutschland");
    EXPECT_EQ(selector.countryBox()->count(), 15);
    ASSERT_FALSE(selector.cycleTitles().isEmpty());
    EXPECT_EQ(selector.cycleTitles().front(), "Grundschule");
    ASSERT_FALSE(selector.yearRows().empty());
    EXPECT_EQ(selector.yearRows().front().box->accessibleName(), "Klasse 1");

    QuickSchoolSetupDialog dialog;
    // A ticked year makes the picture show the dialog in use, and adjustSize() then fits it to its
    // content before it is saved.
    dialog.selector()->yearRows()[0].box->setChecked(true);
    dialog.adjustSize();
    EXPECT_TRUE(kt::test::saveScreenshot(dialog, "quick_setup_de", dialog.size()));
}

TEST(CountryNamesTest, KnownCountriesAreTranslatedOthersShownAsTheyAre)
{
    const auto strings = appStrings();
    EXPECT_EQ(localizedCountryName(*strings, "USA"), "United States");
    EXPECT_EQ(localizedCountryName(*strings, "UK"), "United Kingdom");
    EXPECT_EQ(localizedCountryName(*strings, "New Zealand"), "New Zealand");
    // A name without a translation comes back unchanged, so a new country in the data is still
    // shown.
    EXPECT_EQ(localizedCountryName(*strings, "Atlantis"), "Atlantis");
}

TEST(QuickSchoolSetupDialogTest, CreateIsEnabledOnlyWithYearsAndReturnsThem)
{
    test::ScopedDefaultLocale spanish(QStringLiteral("es"));
    QuickSchoolSetupDialog dialog(fixedData());
    EXPECT_FALSE(dialog.createButton()->isEnabled());
    dialog.selector()->yearRows()[1].box->setChecked(true);
    EXPECT_TRUE(dialog.createButton()->isEnabled());
    QComboBox* box = dialog.selector()->countryBox();
    // The box's current index stays as it was; the picker has to go by the index carried in the
    // signal. Changing the country drops the ticks, which disables Create again.
    Q_EMIT box->activated(box->findText("United States"));
    EXPECT_FALSE(dialog.createButton()->isEnabled());
    // yearRows() is asked again because its rows now belong to the new country; row 0 is "Grade
    // 1".
    dialog.selector()->yearRows()[0].box->setChecked(true);
    dialog.createButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.selectedYears().size(), 1u);
    EXPECT_EQ(dialog.selectedYears()[0].name, "Grade 1");
}

TEST(QuickSchoolSetupDialogTest, CancelClosesWithNothing)
{
    test::ScopedDefaultLocale spanish(QStringLiteral("es"));
    QuickSchoolSetupDialog dialog(fixedData());
    dialog.selector()->yearRows()[1].box->setChecked(true);
    dialog.cancelButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // A year was ticked before cancelling, so the empty result shows that ticks count for the
    // caller only after Create.
    EXPECT_TRUE(dialog.selectedYears().empty());
}

TEST(QuickSchoolSetupDialogTest, FailedDataKeepsCreateDisabled)
{
    test::ConsoleCapture console;
    QuickSchoolSetupDialog dialog(failingData());
    // Without data there are no years to tick, and Create depends on a ticked year.
    EXPECT_FALSE(dialog.createButton()->isEnabled());
    EXPECT_EQ(dialog.selector()->messageLabel()->text(), "Failed to load data.");
}

TEST(QuickSchoolSetupDoneDialogTest, SummaryListsTheResultAndEscapeDoesNotClose)
{
    DemoSchoolResult result;
    result.coursesCreated = 4;
    result.professorsCreated = 3;
    result.roomsCreated = 4;
    result.lecturesAssigned = 18;
    result.sessionsPlaced = 27;
    QuickSchoolSetupDoneDialog dialog(result);
    const QStringList texts = dialog.itemTexts();
    // Five numbers go in but six lines come out, so a line's position does not match the order of
    // the fields.
    ASSERT_EQ(texts.size(), 6);
    EXPECT_TRUE(texts[0].startsWith("4 courses")) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].startsWith("3 sample professors")) << texts[1].toStdString();
    EXPECT_TRUE(texts[3].contains("18")) << texts[3].toStdString();
    EXPECT_TRUE(texts[5].contains("27")) << texts[5].toStdString();
    dialog.show();
    // A QDialog normally rejects itself on Escape; this one has to stay open until its button is
    // pressed. It is shown first because isVisible() would be false anyway otherwise.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    dialog.openButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(QuickSchoolSetupDialogTest, Screenshots)
{
    for (bool dark : {false, true}) {
        QWidget host;
        AppTheme::attach(&host, dark ? AppTheme::dark() : AppTheme::light());
        // Declared after `host`, its parent, and so destroyed before it. In the opposite order the
        // parent would try to delete an object that lives on the stack.
        QuickSchoolSetupDialog dialog({}, &host);
        AppTheme::attach(&dialog, dark ? AppTheme::dark() : AppTheme::light());
        dialog.selector()->yearRows()[0].box->setChecked(true);
        dialog.adjustSize();
        const QString suffix = dark ? "_dark" : "_light";
        EXPECT_TRUE(test::saveScreenshot(dialog, "quick_setup" + suffix, dialog.size()));
        // A default-constructed WidgetFaults stands for no findings, and comparing against it lets
        // a failure report what was found.
        EXPECT_EQ(test::clippedWidgets(dialog), test::WidgetFaults());
        EXPECT_EQ(test::textsAgainstTheContrastRule(dialog), test::WidgetFaults());
        // Filled by position, so these values depend on the order in which the struct declares its
        // fields.
        DemoSchoolResult result{4, 3, 4, 18, 27};
        QuickSchoolSetupDoneDialog done(result, &host);
        AppTheme::attach(&done, dark ? AppTheme::dark() : AppTheme::light());
        done.adjustSize();
        EXPECT_TRUE(test::saveScreenshot(done, "quick_setup_done" + suffix, done.size()));
        EXPECT_EQ(test::clippedWidgets(done), test::WidgetFaults());
        EXPECT_EQ(test::textsAgainstTheContrastRule(done), test::WidgetFaults());
    }
}
