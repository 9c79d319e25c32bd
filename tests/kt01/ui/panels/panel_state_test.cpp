/*
 * Checks the store that keeps a panel's scroll position, form values and open sections, and the
 * JSON and text forms of one such state. States are filed under panel type and entity id, and the
 * one with the earliest savedAt leaves when the count passes fifty. The tests set that time by
 * hand, so eviction does not depend on the clock.
 */
#include "kt01/ui/panels/panel_state.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

PanelState stateAt(qint64 micros, double scroll = 0.0)
{
    PanelState state;
    state.savedAt = Timestamp::fromMicroseconds(micros);
    state.scrollPosition = scroll;
    return state;
}

TEST(PanelStateCacheTest, TheFirstSavedLeavesPastFifty)
{
    PanelStateCache cache;
    // The saves carry the times 1000 to 1050. The 51st goes past the limit, and entry 0, with the
    // earliest time, leaves.
    for (int i = 0; i < 51; ++i)
        cache.saveState(QStringLiteral("P"), QString::number(i), stateAt(1000 + i));
    EXPECT_EQ(cache.size(), 50);
    EXPECT_FALSE(cache.getState(QStringLiteral("P"), QStringLiteral("0")).has_value());
    EXPECT_TRUE(cache.getState(QStringLiteral("P"), QStringLiteral("1")).has_value());
    EXPECT_TRUE(cache.getState(QStringLiteral("P"), QStringLiteral("50")).has_value());
}

TEST(PanelStateCacheTest, EqualTimesDropTheLaterInserted)
{
    PanelStateCache cache;
    // Entries 0 and 1 share the earliest time, 5, while the rest run from 102 to 150. Of the tied
    // pair, the one inserted later has to leave.
    for (int i = 0; i < 51; ++i)
        cache.saveState(QStringLiteral("P"), QString::number(i), stateAt(i < 2 ? 5 : 100 + i));
    EXPECT_TRUE(cache.getState(QStringLiteral("P"), QStringLiteral("0")).has_value());
    EXPECT_FALSE(cache.getState(QStringLiteral("P"), QStringLiteral("1")).has_value());
}

TEST(PanelStateCacheTest, SavingAgainReplacesInPlace)
{
    PanelStateCache cache;
    cache.saveState(QStringLiteral("WishesPanel"), QStringLiteral("7"), stateAt(1, 10.0));
    cache.saveState(QStringLiteral("WishesPanel"), QStringLiteral("7"), stateAt(2, 20.0));
    EXPECT_EQ(cache.size(), 1);
    EXPECT_EQ(cache.getState(QStringLiteral("WishesPanel"), QStringLiteral("7"))->scrollPosition, 20.0);
}

TEST(PanelStateCacheTest, NoEntityIdUsesTheNullKey)
{
    PanelStateCache cache;
    cache.saveState(QStringLiteral("FreeFormPanel"), std::nullopt, stateAt(1, 3.0));
    EXPECT_EQ(PanelStateCache::generateKey(QStringLiteral("FreeFormPanel"), std::nullopt),
        QStringLiteral("FreeFormPanel_null"));
    // A missing id is stored under the text "null", so asking for the id "null" finds the same
    // entry.
    EXPECT_EQ(cache.getState(QStringLiteral("FreeFormPanel"), QStringLiteral("null"))->scrollPosition, 3.0);
    EXPECT_FALSE(cache.getState(QStringLiteral("FreeFormPanel"), QStringLiteral("3")).has_value());
}

TEST(PanelStateTest, JsonAndTextForms)
{
    PanelState state = stateAt(0, 12.5);
    state.formValues.insert(QStringLiteral("cells"), QStringLiteral("1,2"));
    state.expandedSections = {QStringLiteral("b"), QStringLiteral("a")};
    const Json json = state.toJson();
    EXPECT_EQ(json.at("scrollPosition").get<double>(), 12.5);
    EXPECT_EQ(json.at("formValues").at("cells").get<std::string>(), "1,2");
    // The sections were given as b, a and come out as a, b.
    EXPECT_EQ(json.at("expandedSections"), Json::array({"a", "b"}));
    EXPECT_EQ(json.at("savedAt").get<std::string>(), toUtf8(state.savedAt.toIso()));
    EXPECT_EQ(state.toString(),
        QStringLiteral("PanelState(scrollPosition: 12.5, formValues: 1 fields, expandedSections: 2)"));
}

}  // namespace
}  // namespace kt
