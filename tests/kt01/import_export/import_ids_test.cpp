/*
 * Checks how an import numbers its entries. Each table case replays a list of steps, drawing a
 * fresh id or asking to keep a file's id, on one numbering and compares the ids given in order.
 * Fresh ids start above the file's largest id, and a file id already given out is replaced by a
 * fresh one.
 */
#include "kt01/import_export/import_ids.h"

#include <vector>

#include <gtest/gtest.h>

namespace kt {
namespace {

// One step of a numbering: a fresh id, or a file's id to keep.
struct IdStep {
    enum { fresh, kept } kind;
    qint64 fileId = 0;
};

std::vector<qint64> idsOf(ImportIds ids, const std::vector<IdStep>& steps)
{
    std::vector<qint64> given;
    for (const IdStep& step : steps)
        given.push_back(step.kind == IdStep::fresh ? ids.next() : ids.keep(step.fileId));
    return given;
}

TEST(ImportIdsTest, HandsOutEveryIdOnceInDrawingOrder)
{
    const auto fresh = IdStep{IdStep::fresh};
    const auto kept = [](qint64 id) { return IdStep{IdStep::kept, id}; };
    const struct {
        const char* what;
        qint64 largestFileId;
        std::vector<IdStep> steps;
        std::vector<qint64> ids;
    } cases[] = {
        {"fresh ids count from 1", 0, {fresh, fresh, fresh}, {1, 2, 3}},
        {"above the file's largest id", 7, {fresh, fresh}, {8, 9}},
        {"a negative largest id is none", -4, {fresh}, {1}},
        {"file ids are kept while free", 9, {kept(4), kept(0), kept(-2), kept(9)}, {4, 0, -2, 9}},
        {"a file id kept before gives a fresh one", 9, {kept(4), kept(4), kept(0), kept(0), kept(4)},
            {4, 10, 0, 11, 12}},
        {"a file id drawn before gives a fresh one", 0, {fresh, fresh, kept(2), kept(1)}, {1, 2, 3, 4}},
        {"fresh ids pass over kept ones", 0, {kept(1), kept(3), fresh, fresh, fresh}, {1, 3, 2, 4, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(ImportIds(c.largestFileId), c.steps), c.ids) << c.what;
}

TEST(ImportIdsTest, PeekAndDrawnFollowTheFreshIdsOnly)
{
    ImportIds ids(2);
    EXPECT_EQ(ids.peek(), 3);
    EXPECT_EQ(ids.drawn(), 0);
    // The first call keeps 1 and leaves the counter alone. The second finds 1 taken and draws 3,
    // then next() draws 4, so peek() shows 5 and two ids count as drawn.
    ids.keep(1);
    ids.keep(1);
    ids.next();
    EXPECT_EQ(ids.peek(), 5);
    EXPECT_EQ(ids.drawn(), 2);
}

}  // namespace
}  // namespace kt
