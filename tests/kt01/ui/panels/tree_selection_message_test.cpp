/*
 * Checks that a tree selection survives being turned into a QVariantMap and back. Messages come
 * from the single, collection and multi factories, go through toMap(), and are read back with
 * fromMap() or looked at key by key. The last two tests hand fromMap() maps of their own to
 * separate input that falls back to defaults from input that throws.
 */
#include "kt01/ui/panels/tree_selection_message.h"

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/professor.h"

namespace kt {
namespace {

TEST(TreeSelectionMessageTest, SingleRoundTripsThroughTheMap)
{
    Professor professor(QStringLiteral("Ada"));
    const auto message = TreeSelectionMessage::single(&professor, TreeNodeType::professor);
    const auto decoded = TreeSelectionMessage::fromMap(message.toMap());
    EXPECT_EQ(decoded.nodeType(), TreeNodeType::professor);
    // Entities travel as pointers: the decoded list must hold the address of this very professor,
    // not an equal copy.
    EXPECT_EQ(decoded.selectedEntities(), EntityList{&professor});
    EXPECT_FALSE(decoded.isMultiSelection());
    EXPECT_EQ(decoded.timestamp(), message.timestamp());
}

TEST(TreeSelectionMessageTest, CollectionAndMultiEncode)
{
    const QVariantMap collection = TreeSelectionMessage::collection(TreeNodeType::courses).toMap();
    EXPECT_EQ(collection.value(QStringLiteral("nodeType")).toString(), QStringLiteral("courses"));
    EXPECT_TRUE(collection.value(QStringLiteral("selectedEntities")).value<EntityList>().isEmpty());
    // An absent key would yield an invalid QVariant, which differs from QVariant(false), so the
    // flag has to be written even when it is false.
    EXPECT_EQ(collection.value(QStringLiteral("isMultiSelection")), QVariant(false));

    Professor a(QStringLiteral("A"));
    Professor b(QStringLiteral("B"));
    const auto multi = TreeSelectionMessage::multi({&a, &b}, TreeNodeType::manyProfessors);
    EXPECT_EQ(multi.toString(),
        QStringLiteral("TreeSelectionMessage(nodeType: TreeNodeType.manyProfessors, entityCount: 2, "
                       "isMultiSelection: true)"));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(TreeSelectionMessage::fromMap(multi.toMap()).selectedEntities(), (EntityList{&a, &b}));
}

TEST(TreeSelectionMessageTest, DecodingFallsBack)
{
    struct Case {
        const char* name;
        QVariantMap map;
        TreeNodeType nodeType;
    };
    // Each field falls back by itself: "teacher" names no node type and becomes school, while the
    // unreadable time in the last case leaves room untouched.
    const std::vector<Case> cases = {
        {"unknown type", {{QStringLiteral("nodeType"), QStringLiteral("teacher")}}, TreeNodeType::school},
        {"empty map", {}, TreeNodeType::school},
        {"bad time",
            {{QStringLiteral("nodeType"), QStringLiteral("room")},
                {QStringLiteral("timestamp"), QStringLiteral("yesterday")}},
            TreeNodeType::room},
    };
    for (const Case& c : cases) {
        // Taken before decoding, so that a replaced timestamp can be bracketed between this moment
        // and the one after it.
        const Timestamp before = Timestamp::now();
        const auto decoded = TreeSelectionMessage::fromMap(c.map);
        EXPECT_EQ(decoded.nodeType(), c.nodeType) << c.name;
        EXPECT_TRUE(decoded.selectedEntities().isEmpty()) << c.name;
        EXPECT_FALSE(decoded.isMultiSelection()) << c.name;
        EXPECT_GE(decoded.timestamp(), before) << c.name;
        EXPECT_LE(decoded.timestamp(), Timestamp::now()) << c.name;
    }
}

TEST(TreeSelectionMessageTest, EntitiesOfAnotherKindAreATypeError)
{
    // Text where an entity list belongs is not defaulted like a bad node type or time; decoding
    // throws.
    const QVariantMap map{{QStringLiteral("selectedEntities"), QStringLiteral("Ada")}};
    EXPECT_THROW(TreeSelectionMessage::fromMap(map), TypeError);
}

}  // namespace
}  // namespace kt
