// The seven translated catalogues: every message of every language formed with sample values,
// plural messages at the counts that reach each plural form, and the texts a translation may
// legitimately share with English.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "kt01/services/localization/message_index.h"
#include "kt01/services/localization/message_lookup.h"

namespace kt {
namespace {

// Distinct sample values; a plural message's count value takes the given count instead.
std::vector<MessageValue> sampleValues(std::string_view kinds, std::size_t countPosition, qint64 count)
{
    std::vector<MessageValue> values;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i == countPosition)
            values.emplace_back(count);
        else if (kinds[i] == 'n')
            values.emplace_back(qint64(40401 + i));
        else
            values.emplace_back(QStringLiteral("‹value %1›").arg(i + 1));
    }
    return values;
}

// The position of the count value of a plural message: its only whole-number value, or the first
// one when it has several (no plural message of the catalogue has more than one).
std::size_t countPositionOf(const MessageInfo& info)
{
    for (std::size_t i = 0; i < info.valueKinds.size(); ++i)
        if (info.valueKinds[i] == 'n')
            return i;
    return info.valueKinds.size();
}

std::vector<std::unique_ptr<S>> allCatalogues()
{
    std::vector<std::unique_ptr<S>> catalogues;
    for (const QLocale& locale : S::supportedLocales())
        catalogues.push_back(lookupS(locale));
    return catalogues;
}

// Counts that reach the zero, one and other forms in every language (0 is "one" in French and
// Portuguese, 1000000 is "many" in Catalan, Spanish, French, Italian and Portuguese).
constexpr qint64 kCounts[] = {0, 1, 2, 3, 5, 11, 21, 101, 1000000};

TEST(Translations, PluralMessagesShowTheCountAndEveryValueInEveryForm)
{
    static const QRegularExpression leftover(QStringLiteral("\\{[^{}]*\\}"));
    int pluralMessages = 0;
    for (const std::unique_ptr<S>& catalogue : allCatalogues()) {
        const std::string language = catalogue->localeName().toStdString();
        for (const MessageInfo& info : messageIndex()) {
            if (!info.plural)
                continue;
            ++pluralMessages;
            const std::size_t countPosition = countPositionOf(info);
            ASSERT_LT(countPosition, info.valueKinds.size()) << info.key;
            for (qint64 count : kCounts) {
                const std::vector<MessageValue> values = sampleValues(info.valueKinds, countPosition, count);
                const QString text = info.format(*catalogue, values);
                const std::string where = language + " " + std::string(info.key) + " with " + std::to_string(count);
                EXPECT_FALSE(text.trimmed().isEmpty()) << where;
                EXPECT_FALSE(text.contains(leftover)) << where << ": " << text.toStdString();
                EXPECT_FALSE(text.contains(u"  ")) << where << ": " << text.toStdString();
                // A form that spells the digit 1 would say "1" for a count of 0 in French and
                // Portuguese, where 0 takes the one form.
                for (const MessageValue& value : values)
                    EXPECT_TRUE(text.contains(value.text()))
                        << where << " lacks " << value.text().toStdString() << ": " << text.toStdString();
            }
        }
    }
    EXPECT_EQ(pluralMessages, 8 * 28);
}

TEST(Translations, FrenchAndPortugueseSayZeroForACountOfZero)
{
    const SFr fr;
    const SPt pt;
    EXPECT_EQ(fr.courseConfigLecturesCount(0), u"0 matière");
    EXPECT_EQ(fr.courseConfigLecturesCount(1), u"1 matière");
    EXPECT_EQ(fr.courseConfigLecturesCount(2), u"2 matières");
    EXPECT_EQ(pt.courseConfigLecturesCount(0), u"0 disciplinas");
    EXPECT_EQ(pt.courseConfigLecturesCount(1), u"1 disciplina");
    EXPECT_EQ(pt.courseConfigLecturesCount(2), u"2 disciplinas");
    EXPECT_EQ(pt.exportPdfSuccessBody(0, "/tmp"), u"Foram gerados 0 ficheiros PDF em:\n/tmp");
}

TEST(Translations, EstonianCountsTakeThePartitive)
{
    const SEt et;
    EXPECT_EQ(et.meetingConfigSessionsCount(1), u"1 tund");
    EXPECT_EQ(et.meetingConfigSessionsCount(0), u"0 tundi");
    EXPECT_EQ(et.meetingConfigSessionsCount(5), u"5 tundi");
}

TEST(Translations, ValuesStandWhereTheLanguageNeedsThem)
{
    const SDe de;
    const SEs es;
    const SCa ca;
    const SIt it;
    EXPECT_EQ(de.solverMovedItem("Mathe 1A", 2, 3, 4, 5), u"Mathe 1A: Tag 2 Zeitfenster 3 → Tag 4 Zeitfenster 5");
    EXPECT_EQ(
        de.problemSessionTooFewDesc("1A", 3, 5, 2), u"Die Gruppe „1A“ hat 3 Einheiten, benötigt aber 5 (2 fehlen).");
    EXPECT_EQ(es.problemAssignmentNoRoomDesc("Mates", 2, 5), u"Mates: tiene 2 de 5 sesiones sin aula asignada");
    EXPECT_EQ(
        ca.guiEnvSessionRestoredDetail(2, 1), u"S'han restaurat 2 fitxer(s) i 1 finestra(es) de la sessió anterior.");
    EXPECT_EQ(it.optionalLecturesGroupsPerforming(3, 4), u"3 classi su 4 la seguono");
}

// Texts a translation shares with English on purpose: format tokens and proper names, and words
// that are spelt the same in that language. Every other text must differ from English, and every
// entry here must still be identical, so the lists stay exact.
const std::set<std::string_view> kSharedByAll = {
    "synchronisationPanelMulti", "exportServerMacLinux", "exportServerWindows"};

const std::map<std::string, std::set<std::string_view>> kSameAsEnglish = {
    {"ca",
        {"courseWizardCountryPortugal", "courseLecturePanelColor", "panelTitleGeneral", "specializedPanelsNo",
            "sublecturesTabErrorDescription", "professor", "professors", "multiEntityPanelsProfessor",
            "applyScopeProfessorsHeader", "fixSessionsPanelProfessorsLabel", "sessions",
            "multiEntityPanelsSessionsCount", "meetingConfigLabelParticipants", "meetingConfigParticipantsCount",
            "wishesPanelPossible", "wishesPanelImpossible", "errorAccessibleName", "solverStatusError",
            "statisticsHeaderTutor"}},
    {"de",
        {"courseWizardCountryPortugal", "ok", "canvasToolbarOffline", "name", "standByDialogNameLabel",
            "professorConfigLabelStatus", "fixSessionsPanelSessionStatus", "solverProgressDialogSolver",
            "welcomeScreenVersion", "lectureTypeSeminar", "problemEntitySystem"}},
    {"es",
        {"courseWizardCountryPortugal", "courseWizardCountryAustralia", "courseWizardCountryEstonia",
            "courseLecturePanelColor", "panelTitleGeneral", "specializedPanelsNo", "sublecturesTabErrorDescription",
            "errorAccessibleName", "solverStatusError", "statisticsHeaderTutor"}},
    {"et", {"courseWizardCountryPortugal", "ok", "lectureTypeSeminar"}},
    {"fr",
        {"courseWizardCountryPortugal", "courseWizardCountryFrance", "courseWizardCountryPhilippines", "ok",
            "courseConfigLabelCode", "courseConfigLabelCycle", "schoolLevelPanelsCycles",
            "courseLecturePanelConfiguration", "diverSectionTitle", "exportOrientationPortrait",
            "fixSessionsPanelDensityCompact", "meetingConfigLabelParticipants", "meetingConfigParticipantsCount",
            "messagesBellLabel", "messagesBellTooltip", "objectGeneratorListActions", "panelTitleOptions",
            "panelTitleSynchronisation", "profileWizardSectionFallback", "standByDialogDescriptionLabel",
            "standByDialogTypeLabel", "welcomeScreenVersion", "wishesPanelPossible", "wishesPanelImpossible"}},
    {"it",
        {"courseWizardCountryAustralia", "courseWizardCountryEstonia", "ok", "canvasToolbarAccount",
            "loginScreenPassword", "specializedPanelsNo"}},
    {"pt", {"courseWizardCountryPortugal", "ok", "professor", "multiEntityPanelsProfessor", "problemProfessorNamed"}},
};

QString formatted(const S& catalogue, const MessageInfo& info, qint64 count)
{
    const std::size_t countPosition = info.plural ? countPositionOf(info) : info.valueKinds.size();
    return info.format(catalogue, sampleValues(info.valueKinds, countPosition, count));
}

TEST(Translations, NoTextIsLeftInEnglishBeyondItsAllowList)
{
    const SEn en;
    for (const std::unique_ptr<S>& catalogue : allCatalogues()) {
        const std::string language = catalogue->localeName().toStdString();
        if (language == "en")
            continue;
        ASSERT_TRUE(kSameAsEnglish.contains(language)) << language;
        const std::set<std::string_view>& allowed = kSameAsEnglish.at(language);
        std::set<std::string_view> seen;
        for (const MessageInfo& info : messageIndex()) {
            bool same = true;
            for (qint64 count : {qint64(1), qint64(5)})
                same = same && formatted(*catalogue, info, count) == formatted(en, info, count);
            if (!same)
                continue;
            seen.insert(info.key);
            EXPECT_TRUE(kSharedByAll.contains(info.key) || allowed.contains(info.key))
                << language << " " << info.key << " is still English: " << formatted(en, info, 5).toStdString();
        }
        for (std::string_view key : kSharedByAll)
            EXPECT_TRUE(seen.contains(key)) << language << " " << key << " no longer matches English";
        for (std::string_view key : allowed)
            EXPECT_TRUE(seen.contains(key)) << language << " " << key << " is allowed but no longer English";
    }
}

}  // namespace
}  // namespace kt
