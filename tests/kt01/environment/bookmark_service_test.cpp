// The bookmark service over a scripted file-open channel and an in-memory preference store.
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include "kt01/environment/bookmark_service.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/storage/preference_store.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class BookmarkServiceTest : public ::testing::Test {
protected:
    // Answers every call with `answer`, or raises when `fails`; records the calls.
    BookmarkService serviceAnswering(QVariant answer, bool fails = false)
    {
        // A coroutine lambda keeps its captures in the closure object, not in the coroutine frame,
        // so that object must live until the task ends. The tests ensure this by waiting for the
        // task while the service is still in scope.
        return BookmarkService(
            store, [this, answer, fails](QString method, QVariant argument) -> QCoro::Task<QVariant> {
                // Recorded before the possible throw, so a failing call is listed too. An entry
                // looks like resolveBookmark(Ym9vaw==).
                calls.append(method + QStringLiteral("(") + argument.toString() + QStringLiteral(")"));
                if (fails)
                    throw StateError(QStringLiteral("channel closed"));
                co_return answer;
            });
    }

    static QVariantMap chosen(const QString& path, const QVariant& bookmark)
    {
        return {{QStringLiteral("path"), path}, {QStringLiteral("bookmark"), bookmark}};
    }

    test::ConsoleCapture console;
    InMemoryPreferenceStore store;
    QStringList calls;
};

TEST_F(BookmarkServiceTest, PickingAFile)
{
    // An empty path means that pickFile returns no file; an empty stored means that no bookmark is
    // in the store afterwards.
    struct Case {
        const char* name;
        QVariant answer;
        bool fails;
        std::optional<QString> path;
        std::optional<QString> stored;
    };
    const QString file = QStringLiteral("/home/ada/plan.ktt");
    // The path decides whether there is a result: without it the bookmark is ignored, while a path
    // without a bookmark is still returned. A channel that throws ends like a cancelled dialog,
    // with an empty result and no exception.
    const std::vector<Case> cases{
        {"cancelled", QVariant(), false, std::nullopt, std::nullopt},
        {"no path", chosen(QString(), QStringLiteral("Ym9vaw==")), false, std::nullopt, std::nullopt},
        {"no bookmark (Linux)", chosen(file, QVariant()), false, file, std::nullopt},
        {"bookmark", chosen(file, QStringLiteral("Ym9vaw==")), false, file, QStringLiteral("Ym9vaw==")},
        {"channel fails", QVariant(), true, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so the bookmark saved by one would otherwise still be there
        // when "channel fails" expects none.
        store.remove(BookmarkService::keyFor(file));
        BookmarkService service = serviceAnswering(c.answer, c.fails);
        EXPECT_EQ(QCoro::waitFor(service.pickFile()), c.path);
        EXPECT_EQ(store.getString(BookmarkService::keyFor(file)), c.stored);
    }
}

TEST_F(BookmarkServiceTest, ResolvingAFile)
{
    const QString file = QStringLiteral("/home/ada/plan.ktt");
    BookmarkService unanswered = serviceAnswering(QVariant());
    EXPECT_FALSE(QCoro::waitFor(unanswered.resolve(file)));
    EXPECT_TRUE(calls.isEmpty()) << "without a stored bookmark the host is not asked";

    store.setString(BookmarkService::keyFor(file), QStringLiteral("Ym9vaw=="));
    EXPECT_FALSE(QCoro::waitFor(unanswered.resolve(file)));
    // Comparing the whole list proves that there was exactly one call, and that the stored
    // bookmark was passed, not the file path.
    EXPECT_EQ(calls, QStringList{QStringLiteral("resolveBookmark(Ym9vaw==)")});
    EXPECT_EQ(store.getString(BookmarkService::keyFor(file)), QStringLiteral("Ym9vaw=="))
        << "a stale bookmark is neither removed nor renewed";

    // The bookmark is still stored, so this service and the next do ask the host. Answering with
    // the path counts as access granted, while a StateError from the channel becomes false.
    BookmarkService granted = serviceAnswering(file);
    EXPECT_TRUE(QCoro::waitFor(granted.resolve(file)));
    BookmarkService broken = serviceAnswering(QVariant(), true);
    EXPECT_FALSE(QCoro::waitFor(broken.resolve(file)));
}

}  // namespace
}  // namespace kt
