/*
 * These tests fix the rules of a list of callbacks that may change while it is delivering. Adding
 * a callback gives a token that later removes it; a delivery calls the receivers in order and
 * passes whatever they throw to an error handler. The cases let callbacks throw, remove themselves
 * or others, add new ones, clear the list or destroy it in mid-delivery.
 */
#include "kt01/utils/callback_list.h"

#include <memory>
#include <stdexcept>

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

using kt::CallbackList;

namespace {

using CallbackNames = CallbackList<const QString&>;

// Collects the errors a delivery hands over.
struct DeliveryErrors {
    QStringList texts;
    // The returned lambda points back to this object, which must outlive the delivery. A temporary
    // DeliveryErrors() in the call is enough, since it lives until the full expression ends.
    auto handler()
    {
        return [this](const std::exception_ptr& error) {
            try {
                // An exception_ptr cannot be read directly; rethrowing it is the way to get at the
                // message.
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                texts << QString::fromUtf8(e.what());
            }
        };
    }
};

}  // namespace

TEST(CallbackList, DeliversInOrderAndAFailureDoesNotStopTheOthers)
{
    CallbackNames list;
    QStringList heard;
    DeliveryErrors errors;
    list.add([&](const QString& name) { heard << "first " + name; });
    list.add([](const QString&) { throw std::runtime_error("boom"); });
    list.add([&](const QString& name) { heard << "third " + name; });
    EXPECT_EQ(list.deliver(errors.handler(), QStringLiteral("x")), 3u);
    EXPECT_EQ(heard, QStringList({"first x", "third x"}));
    EXPECT_EQ(errors.texts, QStringList({"boom"}));
}

// The receivers are those of the moment the delivery began, less any that left before their turn:
// the owner of a callback removed by an earlier one may be gone.
TEST(CallbackList, OneThatLeavesBeforeItsTurnIsNotCalledAndOneThatComesWaitsForTheNext)
{
    CallbackNames list;
    QStringList heard;
    // Captured by reference and filled in only after the remover is added. That works because the
    // remover reads it no earlier than the first delivery.
    CallbackNames::Token later = 0;
    CallbackNames::Token earlier = list.add([&](const QString& name) { heard << "earlier " + name; });
    list.add([&](const QString& name) {
        heard << "remover " + name;
        if (name == QLatin1String("one")) {
            list.remove(later);
            list.remove(earlier);  // its turn has passed: no effect on this delivery
            list.add([&](const QString& next) { heard << "newcomer " + next; });
        }
    });
    later = list.add([&](const QString& name) { heard << "later " + name; });

    // The result counts the receivers present at the start, not the calls made: later was removed
    // before its turn, yet the answer is 3.
    EXPECT_EQ(list.deliver(DeliveryErrors().handler(), QStringLiteral("one")), 3u);
    EXPECT_EQ(heard, QStringList({"earlier one", "remover one"}));
    EXPECT_FALSE(list.contains(later));
    EXPECT_FALSE(list.contains(earlier));
    EXPECT_EQ(list.size(), 2u);

    heard.clear();
    EXPECT_EQ(list.deliver(DeliveryErrors().handler(), QStringLiteral("two")), 2u);
    EXPECT_EQ(heard, QStringList({"remover two", "newcomer two"}));
}

// A callback may end its own registration, or the whole list, while it runs: what it captured
// stays alive until it returns, and nobody after it is called.
TEST(CallbackList, ACallbackMayRemoveItselfOrDestroyTheListWhileItRuns)
{
    QStringList heard;
    {
        CallbackNames list;
        CallbackNames::Token self = 0;
        const auto captured = std::make_shared<QString>(QStringLiteral("still here"));
        // The shared pointer is copied into the callback, so a use count of 1 at the end shows
        // that the removed callback has been destroyed.
        self = list.add([&list, &self, &heard, captured](const QString&) {
            list.remove(self);
            heard << *captured;
        });
        list.deliver(DeliveryErrors().handler(), QString());
        EXPECT_EQ(heard, QStringList({"still here"}));
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(captured.use_count(), 1);
    }
    heard.clear();
    auto owned = std::make_unique<CallbackNames>();
    owned->add([&](const QString&) {
        heard << "destroyer";
        owned.reset();
    });
    owned->add([&](const QString&) { heard << "after"; });
    // The callback resets owned during the delivery, so this pointer dangles afterwards and only
    // owned and heard are checked.
    CallbackNames* const list = owned.get();
    list->deliver(DeliveryErrors().handler(), QString());
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(heard, QStringList({"destroyer"}));
}

TEST(CallbackList, TokensAreNeverReusedAndClearingEndsEveryRegistration)
{
    CallbackNames list;
    const CallbackNames::Token first = list.add([](const QString&) {});
    EXPECT_TRUE(list.remove(first));
    EXPECT_FALSE(list.remove(first));
    const CallbackNames::Token second = list.add([](const QString&) {});
    EXPECT_GT(second, first);
    int calls = 0;
    list.add([&](const QString&) {
        ++calls;
        list.clear();
    });
    list.add([&](const QString&) { ++calls; });
    // Three were registered at the start, but the clearing callback leaves the last one uncalled,
    // so calls stays at 1.
    EXPECT_EQ(list.deliver(DeliveryErrors().handler(), QString()), 3u);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(list.contains(second));
    EXPECT_EQ(list.deliver(DeliveryErrors().handler(), QString()), 0u);
}
