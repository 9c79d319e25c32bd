/*
 * Tests two parts of the welcome screen without network access: offering backups for recovery, and
 * keeping the background pictures up to date. Recovery compares the time of each backup with the
 * time recorded when the user last answered, and writes answers back to the preferences. The
 * background sync asks an account service for a picture list, keeps the list and its stamp in a
 * preference store and takes its picture from there. In-memory stores, a table of file times and a
 * scripted fetch stand in for the outside world.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <qcoro/qcorotask.h>

#include "kt01/services/storage/preference_store.h"
#include "kt01/ui/welcome/backup_recovery.h"
#include "kt01/ui/welcome/welcome_background.h"
#include "kt01/workspace/app_preferences_service.h"

using namespace kt;

namespace {

// `store` is declared before `service`, so it exists when initialize() receives it and is
// destroyed after the service.
struct Preferences {
    Preferences() { service.initialize(store); }
    InMemoryPreferenceStore store;
    AppPreferencesService service;
};

// Replaces the file system with a table. The map is copied into the reader, so a temporary may be
// passed; a path missing from it reads as a backup that does not exist.
BackupTimeReader times(std::map<QString, qint64> known)
{
    return [known](const QString& path) -> std::optional<qint64> {
        const auto it = known.find(path);
        if (it == known.end())
            return std::nullopt;
        return it->second;
    };
}

// A fake service: answers each request from a table of address -> outcome and records them.
struct FakeFetch {
    // Keyed by address without its query. The table is consulted at the time of a request, so a
    // test may change a reply between two syncs.
    std::map<QString, HttpOutcome> replies;
    std::vector<QUrl> requests;

    // The returned function points back to this object, which therefore has to outlive the sync
    // that uses it. The tests declare the fake first.
    WelcomeBackgroundSync::Fetch function()
    {
        return [this](HttpRequest request) -> QCoro::Task<HttpOutcome> {
            // Recorded with the query still in place, since the tests look for "since" here; the
            // query is removed for the lookup alone.
            requests.push_back(request.url);
            const QString key = request.url.toString(QUrl::RemoveQuery);
            const auto it = replies.find(key);
            // An unlisted address behaves like an unreachable host, not like an HTTP error.
            if (it == replies.end())
                co_return HttpOutcome{HttpOutcome::Kind::NetworkFailure, 0, {}, QStringLiteral("unreachable")};
            co_return it->second;
        };
    }
};

// Kind::Reply covers any answered request, status 500 included; failures below HTTP have kinds of
// their own.
HttpOutcome reply(int status, const QByteArray& body)
{
    return HttpOutcome{HttpOutcome::Kind::Reply, status, body, {}};
}

const QString kService = QStringLiteral("https://accounts.example.org");
// Has to equal the address the sync derives from kService. If the two differ, the lookup misses
// and requests end as network failures.
const QString kEndpoint = QStringLiteral("https://accounts.example.org/app-config/welcome-background");

}  // namespace

TEST(BackupRecoveryTest, OffersNewAndLaterBackupsOnly)
{
    Preferences prefs;
    prefs.service.setIgnoredBackups(
        {{"/d/older.ktt.bak", 2000}, {"/d/equal.ktt.bak", 1000}, {"/d/later.ktt.bak", 1000}});
    const QStringList recent{"/d/older.ktt", "/d/equal.ktt", "/d/later.ktt", "/d/fresh.ktt", "/d/nobackup.ktt"};
    // A backup is offered when it has no record or is later than its record. 1500 against 2000 and
    // 1000 against 1000 are passed over, 1001 against 1000 is offered, "fresh" has no record, and
    // "nobackup" has no file.
    const RecoveryCheck check = checkForRecoverableFiles(recent, prefs.service,
        times({{"/d/older.ktt.bak", 1500}, {"/d/equal.ktt.bak", 1000}, {"/d/later.ktt.bak", 1001},
            {"/d/fresh.ktt.bak", 42}}));
    EXPECT_EQ(check.recoverable, QStringList({"/d/later.ktt", "/d/fresh.ktt"}));
    // `seen` carries the times of the offered backups alone, ready to be recorded once the user
    // answers.
    const std::map<QString, qint64> seen{{"/d/fresh.ktt.bak", 42}, {"/d/later.ktt.bak", 1001}};
    EXPECT_EQ(check.seen, seen);
}

// The documents of the last session join the recent files: an untitled school is only there.
TEST(BackupRecoveryTest, CandidatesAreTheRecentFilesThenTheOtherDocumentsOfTheSession)
{
    Preferences prefs;
    const QStringList recent{"/d/a.ktt", "/d/b.ktt"};
    // No session has been saved yet, so the recent files come back unchanged.
    EXPECT_EQ(recoveryCandidates(recent, prefs.service), recent);
    SessionState session;
    session.openFilePaths = {"/tmp/untitled_5.ktt", "/d/b.ktt", "/d/c.ktt"};
    prefs.service.saveSession(session);
    // "b.ktt" is in both lists and appears once, at its place among the recent files; what remains
    // follows in session order.
    EXPECT_EQ(recoveryCandidates(recent, prefs.service),
        QStringList({"/d/a.ktt", "/d/b.ktt", "/tmp/untitled_5.ktt", "/d/c.ktt"}));
    EXPECT_EQ(recoveryCandidates({}, prefs.service), session.openFilePaths);
}

TEST(BackupRecoveryTest, VanishedBackupsArePrunedEvenWhenNothingIsOffered)
{
    Preferences prefs;
    prefs.service.setIgnoredBackups({{"/d/gone.ktt.bak", 5}, {"/d/kept.ktt.bak", 9}, {"/d/other.ktt.bak", 1}});
    // The check also writes: "gone" has a record but no file, so its record is removed. "kept" has
    // 9 on both sides, so it is not offered and its record stays.
    const RecoveryCheck check =
        checkForRecoverableFiles({"/d/gone.ktt", "/d/kept.ktt"}, prefs.service, times({{"/d/kept.ktt.bak", 9}}));
    EXPECT_TRUE(check.recoverable.isEmpty());
    // Only records of recent documents are looked at; the unrelated one stays.
    const std::map<QString, qint64> left{{"/d/kept.ktt.bak", 9}, {"/d/other.ktt.bak", 1}};
    EXPECT_EQ(prefs.service.getIgnoredBackups(), left);
}

TEST(BackupRecoveryTest, AnsweringRecordsTheSeenBackups)
{
    Preferences prefs;
    prefs.service.setIgnoredBackups({{"/d/a.ktt.bak", 1}});
    // Answers are merged into the records: 1 becomes 7 for "a", and "b" is added.
    recordAnsweredBackups(prefs.service, {{"/d/a.ktt.bak", 7}, {"/d/b.ktt.bak", 3}});
    const std::map<QString, qint64> expected{{"/d/a.ktt.bak", 7}, {"/d/b.ktt.bak", 3}};
    EXPECT_EQ(prefs.service.getIgnoredBackups(), expected);
    // Offered again only after they change.
    EXPECT_TRUE(checkForRecoverableFiles(
        {"/d/a.ktt", "/d/b.ktt"}, prefs.service, times({{"/d/a.ktt.bak", 7}, {"/d/b.ktt.bak", 3}}))
                    .recoverable.isEmpty());
}

TEST(BackupRecoveryTest, ReadsRealFileTimes)
{
    QTemporaryDir dir;
    const QString document = dir.filePath("school.ktt");
    QFile backup(document + ".bak");
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    backup.write("{}");
    backup.close();
    // The one test that reads real files. A missing file gives no value rather than a time of
    // zero, which could be mistaken for a very old backup.
    EXPECT_TRUE(backupModificationTime(document + ".bak").has_value());
    EXPECT_FALSE(backupModificationTime(dir.filePath("missing.ktt.bak")).has_value());
}

TEST(BackupRecoveryTest, DialogListsFiveNamesThenTheOthers)
{
    QStringList seven;
    for (int i = 1; i <= 7; ++i)
        seven << QStringLiteral("/home/me/school%1.ktt").arg(i);
    const QStringList lines = recoveryListLines(seven);
    // Five names plus one closing line: seven paths leave two for "...and 2 others". A short list
    // gets no closing line, and directories are dropped from the names.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "• school1.ktt");
    EXPECT_EQ(lines[4], "• school5.ktt");
    EXPECT_EQ(lines[5], "...and 2 others");
    EXPECT_EQ(recoveryListLines({"/a/x.ktt"}), QStringList({"• x.ktt"}));
}

TEST(WelcomeBackgroundTest, NothingIsFetchedWithoutAnHttpsAccountService)
{
    // An empty address and one without https are treated alike: the endpoint is empty and sync()
    // returns before making a request.
    for (const QString& address : {QString(), QStringLiteral("http://accounts.example.org")}) {
        InMemoryPreferenceStore store;
        FakeFetch fake;
        WelcomeBackgroundSync sync(store, address, {}, fake.function());
        EXPECT_EQ(sync.endpoint(), QString());
        EXPECT_EQ(QCoro::waitFor(sync.sync()), std::nullopt);
        EXPECT_TRUE(fake.requests.empty());
    }
}

TEST(WelcomeBackgroundTest, SinceIsSentOnlyWhenAStampIsStored)
{
    InMemoryPreferenceStore store;
    FakeFetch fake;
    fake.replies[kEndpoint] = reply(200, R"({"changed": false})");
    WelcomeBackgroundSync sync(store, kService, {}, fake.function());
    QCoro::waitFor(sync.sync());
    ASSERT_EQ(fake.requests.size(), 1u);
    EXPECT_FALSE(fake.requests[0].hasQuery());
    // The stamp is stored after the sync object was built, so it has to be read on each sync and
    // not once in the constructor.
    store.setString(WelcomeBackgroundSync::kUpdatedAtKey, "2026-05-01T10:00:00Z");
    QCoro::waitFor(sync.sync());
    ASSERT_EQ(fake.requests.size(), 2u);
    EXPECT_EQ(QUrlQuery(fake.requests[1]).queryItemValue("since"), "2026-05-01T10:00:00Z");
}

TEST(WelcomeBackgroundTest, ChangedFalseLeavesTheCacheAlone)
{
    InMemoryPreferenceStore store;
    store.setStringList(WelcomeBackgroundSync::kUrlsKey, {kService + "/a.jpg"});
    store.setString(WelcomeBackgroundSync::kUpdatedAtKey, "v1");
    FakeFetch fake;
    // "changed": false outranks the empty list beside it, which would otherwise count as an order
    // to empty the cache.
    fake.replies[kEndpoint] = reply(200, R"({"changed": false, "images": []})");
    WelcomeBackgroundSync sync(store, kService, {}, fake.function());
    EXPECT_EQ(QCoro::waitFor(sync.sync()), std::nullopt);
    EXPECT_EQ(store.getStringList(WelcomeBackgroundSync::kUrlsKey), QStringList({kService + "/a.jpg"}));
    EXPECT_EQ(store.getString(WelcomeBackgroundSync::kUpdatedAtKey), QString("v1"));
}

TEST(WelcomeBackgroundTest, FirstListPicksAtOnceAndAReplyWithoutStampRemovesIt)
{
    InMemoryPreferenceStore store;
    store.setString(WelcomeBackgroundSync::kUpdatedAtKey, "old");
    FakeFetch fake;
    // Of the six entries two survive. The number 5 is not an object, the url 3 is not a string,
    // one address is plain http and one belongs to another host.
    fake.replies[kEndpoint] = reply(200,
        R"({"images": [{"url": "https://accounts.example.org/1.jpg"}, 5, {"url": 3},
            {"url": "http://accounts.example.org/plain.jpg"}, {"url": "https://elsewhere.net/x.jpg"},
            {"url": "https://accounts.example.org/2.jpg"}]})");
    // The picker receives the number of pictures and returns an index: with two it gives 1, the
    // second picture.
    WelcomeBackgroundSync sync(store, kService, {}, fake.function(), [](int count) { return count - 1; });
    // With nothing cached there is no picture to choose; this picker would answer -1 for a count
    // of zero.
    EXPECT_EQ(sync.pickCached(), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(sync.sync()), std::optional<QString>(kService + "/2.jpg"));
    EXPECT_EQ(
        store.getStringList(WelcomeBackgroundSync::kUrlsKey), QStringList({kService + "/1.jpg", kService + "/2.jpg"}));
    // The old stamp goes because the reply brought none. Keeping it would make the next request
    // ask for changes since a list that has been replaced.
    EXPECT_FALSE(store.contains(WelcomeBackgroundSync::kUpdatedAtKey));
}

TEST(WelcomeBackgroundTest, WithACachedListANewListWaitsForTheNextStart)
{
    InMemoryPreferenceStore store;
    store.setStringList(WelcomeBackgroundSync::kUrlsKey, {kService + "/old.jpg"});
    FakeFetch fake;
    fake.replies[kEndpoint] = reply(200, R"({"images": [{"url": "https://accounts.example.org/new.jpg"}],
        "updatedAt": "v2"})");
    WelcomeBackgroundSync sync(store, kService, {}, fake.function());
    EXPECT_EQ(sync.pickCached(), std::optional<QString>(kService + "/old.jpg"));
    // Starts as true to show that sync() sets the flag in both directions: false for a list with
    // pictures, true for the empty list further down.
    bool clear = true;
    // A cached list already supplied a picture, so the new list is stored and no replacement is
    // returned for this run.
    EXPECT_EQ(QCoro::waitFor(sync.sync(&clear)), std::nullopt);
    EXPECT_FALSE(clear);
    EXPECT_EQ(store.getString(WelcomeBackgroundSync::kUpdatedAtKey), QString("v2"));

    fake.replies[kEndpoint] = reply(200, R"({"images": []})");
    EXPECT_EQ(QCoro::waitFor(sync.sync(&clear)), std::nullopt);
    EXPECT_TRUE(clear);
}

TEST(WelcomeBackgroundTest, ErrorsAndOddRepliesChangeNothing)
{
    // The first body would empty the cache if its status were ignored. The others are valid JSON
    // of the wrong shape, text that is no JSON, and a connection that failed before any reply.
    const std::vector<HttpOutcome> outcomes{
        reply(500, R"({"images": []})"),
        reply(200, "[1, 2]"),
        reply(200, "not json"),
        HttpOutcome{HttpOutcome::Kind::TlsFailure, 0, {}, "bad chain"},
    };
    for (const HttpOutcome& outcome : outcomes) {
        InMemoryPreferenceStore store;
        store.setStringList(WelcomeBackgroundSync::kUrlsKey, {kService + "/a.jpg"});
        FakeFetch fake;
        fake.replies[kEndpoint] = outcome;
        WelcomeBackgroundSync sync(store, kService, {}, fake.function());
        EXPECT_EQ(QCoro::waitFor(sync.sync()), std::nullopt);
        EXPECT_EQ(store.getStringList(WelcomeBackgroundSync::kUrlsKey), QStringList({kService + "/a.jpg"}));
    }
}

TEST(WelcomeBackgroundTest, WarmCacheStoresAllowedPicturesOnce)
{
    QTemporaryDir dir;
    InMemoryPreferenceStore store;
    FakeFetch fake;
    fake.replies[kService + "/1.jpg"] = reply(200, "picture one");
    fake.replies["https://elsewhere.net/2.jpg"] = reply(200, "foreign");
    WelcomeBackgroundSync sync(store, kService, dir.path(), fake.function());
    // One address is allowed and answered, one is on a foreign host, and one is allowed but
    // unreachable. The failure of the last must not disturb the picture already saved.
    QCoro::waitFor(sync.warmCache({kService + "/1.jpg", "https://elsewhere.net/2.jpg", kService + "/missing.jpg"}));
    QFile cached(sync.cachePathFor(kService + "/1.jpg"));
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), "picture one");
    EXPECT_FALSE(QFile::exists(sync.cachePathFor("https://elsewhere.net/2.jpg")));
    // The two requests are those for "1.jpg" and "missing.jpg".
    EXPECT_EQ(fake.requests.size(), 2u);  // the foreign address is never asked
    QCoro::waitFor(sync.warmCache({kService + "/1.jpg"}));
    EXPECT_EQ(fake.requests.size(), 2u);  // already cached
}
