#include "kt01/export/web/viewer_labels.h"

#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/services/localization/message_lookup.h"
#include "support/file_bytes.h"

namespace kt::test {
namespace {

// Every text of a labels object, with the JSON path it sits at.
void collectTexts(const Json& json, const std::string& path, std::vector<std::pair<std::string, QString>>& texts)
{
    if (json.is_string()) {
        texts.emplace_back(path, QString::fromStdString(json.get<std::string>()));
        return;
    }
    if (json.is_array()) {
        for (std::size_t i = 0; i < json.size(); ++i)
            collectTexts(json[i], path + "[" + std::to_string(i) + "]", texts);
        return;
    }
    for (const auto& [key, value] : json.items())
        collectTexts(value, path + "." + key, texts);
}

// Every catalogue fills every word of the viewer, in its own language, and keeps the place the
// viewer fills in.
TEST(ViewerLabels, EveryLanguageFillsEveryWordAndKeepsThePlaceholders)
{
    const ViewerLabels english;
    for (const QLocale& locale : S::supportedLocales()) {
        const std::unique_ptr<S> catalogue = lookupS(locale);
        const ViewerLabels labels = ViewerLabels::fromCatalogue(*catalogue);
        const std::string name = locale.name().toStdString();
        EXPECT_EQ(labels.language, catalogue->localeName()) << name;
        ASSERT_EQ(labels.dayNames.size(), 7) << name;
        std::vector<std::pair<std::string, QString>> texts;
        collectTexts(labels.toJson(), "labels", texts);
        std::vector<std::pair<std::string, QString>> englishTexts;
        collectTexts(english.toJson(), "labels", englishTexts);
        ASSERT_EQ(texts.size(), englishTexts.size()) << name;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].first, englishTexts[i].first) << name;
            EXPECT_FALSE(texts[i].second.isEmpty()) << name << " " << texts[i].first;
            EXPECT_EQ(texts[i].second.count(QStringLiteral("{1}")), englishTexts[i].second.count(QStringLiteral("{1}")))
                << name << " " << texts[i].first << ": " << texts[i].second.toStdString();
        }
    }
    // The defaults are the English catalogue's words.
    EXPECT_EQ(ViewerLabels::fromCatalogue(*lookupS(QLocale(QStringLiteral("en")))), english);
}

TEST(ViewerLabels, GermanWordsAreGerman)
{
    const ViewerLabels labels = ViewerLabels::fromCatalogue(*lookupS(QLocale(QStringLiteral("de"))));
    const Json json = labels.toJson();
    EXPECT_EQ(json["language"], "de");
    EXPECT_EQ(json["dayNames"][0], "Montag");
    EXPECT_EQ(json["dayNames"][6], "Sonntag");
    EXPECT_EQ(json["time"], "Zeit");
    EXPECT_EQ(json["search"], "Stundenplan suchen");
    EXPECT_EQ(json["typeTitles"]["studentGroup"], "Schülergruppen");
    EXPECT_EQ(json["typeNames"]["professor"], "Lehrkraft");
    EXPECT_EQ(json["seeNote"], "Siehe Anmerkung {1}");
}

// The viewer falls back to the same English words when a manifest has none (an older bundle): each
// default text stands in its script as a literal.
TEST(ViewerLabels, TheViewerFallsBackToTheSameEnglishWords)
{
    const QString script = QString::fromUtf8(fileBytes(QStringLiteral(":/assets/html_export/js/viewer.js")));
    std::vector<std::pair<std::string, QString>> texts;
    collectTexts(ViewerLabels().toJson(), "labels", texts);
    for (const auto& [path, text] : texts)
        EXPECT_TRUE(script.contains(QLatin1Char('\'') + text + QLatin1Char('\'')))
            << path << ": " << text.toStdString();
}

}  // namespace
}  // namespace kt::test
