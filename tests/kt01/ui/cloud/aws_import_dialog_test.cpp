/*
 * Runs the import dialog against a local HTTPS server and a workspace that records what it is
 * asked to do. A search fills the list of results, grouped by school; loading an entry fetches its
 * data, writes it to a file and has the workspace open that file, show a window and offer to save
 * it elsewhere. The clock is replaced, so the default date range and the timestamp in the file
 * name can be predicted. Replies must be routed before the dialog sends its request.
 */
#include "kt01/ui/cloud/aws_import_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/objects/school.h"
#include "kt01/services/online/support/test_endpoint.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/ui/cloud/cloud_import_workspace.h"
#include "kt01/utils/clock.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using test::TestHttpsServer;
using test::TestReply;
using test::waitForTask;

// Opens the written file for real and records what the dialog asked for.
class FakeCloudWorkspace : public CloudImportWorkspace {
public:
    QStringList calls;
    std::vector<std::unique_ptr<DataEnvironment>> documents;
    bool windows = false;
    bool failOpen = false;

    // The path is taken by value because the coroutine may be suspended while it still needs it.
    // An exception thrown here is kept in the task and thrown again where the dialog awaits it.
    // The documents list owns the result, so the returned pointer stays valid.
    QCoro::Task<DataEnvironment*> openFile(QString path) override
    {
        calls << QStringLiteral("open:") + QFileInfo(path).fileName();
        if (failOpen)
            throw std::runtime_error("broken document");
        auto document = std::make_unique<DataEnvironment>(path, std::make_unique<School>());
        co_await document->loadFromFile();
        documents.push_back(std::move(document));
        co_return documents.back().get();
    }
    bool hasDocumentWindows() override { return windows; }
    QCoro::Task<> createDocumentWindow(DataEnvironment&, bool autoMaximize) override
    {
        calls << (autoMaximize ? QStringLiteral("window:maximised") : QStringLiteral("window"));
        co_return;
    }
    QCoro::Task<> saveDocumentAs(DataEnvironment&) override
    {
        calls << QStringLiteral("saveAs");
        co_return;
    }
};

// The entries cover the awkward cases: a school id that looks like a path, a date that cannot be
// read, an empty school name and an entry without a school id.
const char* kList = R"({"items":[
  {"id":"a1","receivedAt":"2025-03-07T10:05:00Z","schoolName":"North","schoolId":"n-1"},
  {"id":"b1","receivedAt":"2025-03-07T11:00:00Z","schoolName":"South","schoolId":"../x"},
  {"id":"c1","receivedAt":"bad","schoolName":""},
  {"id":"b2","receivedAt":"2025-03-08T09:00:00Z","schoolName":"South"}]})";

class AwsImportDialogTest : public ::testing::Test {
protected:
    // 2023-11-14 22:13:20 UTC
    ManualClock clock;
    // Declared before the dialog so that the fixed time is already in place when the dialog works
    // out its default dates. The server comes earlier for the same reason, as the dialog needs its
    // endpoint.
    ScopedClock scoped{clock};
    TestHttpsServer server;
    FakeCloudWorkspace workspace;
    AwsImportDialog dialog{QStringLiteral("tok"), test::testEndpoint(server), workspace};

    void SetUp() override { dialog.show(); }
    void searchWith(const TestReply& reply)
    {
        // A second search in the same test relies on the new reply replacing the one routed
        // earlier.
        server.route("GET", "/v1/admin/solver/results/list", reply);
        waitForTask(dialog.search());
    }
    void removeWritten()
    {
        // Deletes the whole directory around the written file. Without the check, an empty path
        // would stand for the current directory.
        if (!dialog.writtenPath().isEmpty())
            QDir(QFileInfo(dialog.writtenPath()).absolutePath()).removeRecursively();
    }
};

TEST_F(AwsImportDialogTest, ANewDialogSearchesTheLastSevenDays)
{
    // Converted to local time, as the day depends on the time zone: in UTC the range is 2023-11-07
    // to 2023-11-14.
    const QDate today = clock.now().toDateTime().toLocalTime().date();
    EXPECT_EQ(dialog.toDate(), today);
    EXPECT_EQ(dialog.fromDate(), today.addDays(-7));
    EXPECT_EQ(dialog.fromField()->text(), AwsImportDialog::displayDate(today.addDays(-7)));
    searchWith(TestReply::json(200, R"({"items":[]})"));
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray expected = "/v1/admin/solver/results/list?from="
        + today.addDays(-7).toString(Qt::ISODate).toLatin1() + "&to=" + today.toString(Qt::ISODate).toLatin1();
    EXPECT_EQ(server.requests()[0].target, expected);
    EXPECT_TRUE(dialog.hasSearched());
    EXPECT_FALSE(dialog.noResultsLabel()->isHidden());
    EXPECT_EQ(dialog.noResultsLabel()->text(), QStringLiteral("No results found for the selected date range."));
}

TEST_F(AwsImportDialogTest, SchoolsAreSortedAndEntriesWithoutASchoolAreUnderNone)
{
    searchWith(TestReply::json(200, kList));
    // The entry with the empty name is not offered as a school. With two schools to choose from
    // nothing is selected, so no entries are visible yet.
    EXPECT_EQ(dialog.schoolNames(), QStringList({"North", "South"}));
    EXPECT_FALSE(dialog.selectedSchool().has_value());
    EXPECT_TRUE(dialog.visibleEntries().empty());
    dialog.selectSchool(QStringLiteral("South"));
    ASSERT_EQ(dialog.visibleEntries().size(), 2u);
    EXPECT_EQ(dialog.visibleEntries()[1].id, QStringLiteral("b2"));
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("2 files found"));
    EXPECT_EQ(dialog.loadButtons().size(), 2u);
}

TEST_F(AwsImportDialogTest, OneSchoolIsSelectedAtOnce)
{
    searchWith(TestReply::json(200, R"({"items":[{"id":"a","receivedAt":"x","schoolName":"North"}]})"));
    EXPECT_EQ(dialog.selectedSchool(), QStringLiteral("North"));
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("1 file found"));
    EXPECT_EQ(dialog.schoolBox()->currentText(), QStringLiteral("North"));
}

TEST_F(AwsImportDialogTest, AFromDateAfterToMovesToAndClearsTheList)
{
    searchWith(TestReply::json(200, kList));
    const QDate later = dialog.toDate().addDays(1);
    // The picker is replaced by a function that also checks the allowed range. It returns the last
    // allowed day, one past the current end, so the end date has to move along with the start.
    dialog.setDatePicker([later](QWidget*, QDate, QDate first, QDate last) -> std::optional<QDate> {
        EXPECT_EQ(first, QDate(2020, 1, 1));
        EXPECT_EQ(last, later);
        return later;
    });
    dialog.pickFromDate();
    EXPECT_EQ(dialog.fromDate(), later);
    EXPECT_EQ(dialog.toDate(), later);
    EXPECT_FALSE(dialog.hasSearched());
    EXPECT_TRUE(dialog.items().empty());
    EXPECT_TRUE(dialog.resultsBlock()->isHidden());

    // The other way round: an end date before the start pulls the start back to the same day.
    dialog.setDatePicker([](QWidget*, QDate, QDate, QDate) -> std::optional<QDate> { return QDate(2023, 5, 1); });
    dialog.pickToDate();
    EXPECT_EQ(dialog.fromDate(), QDate(2023, 5, 1));
    // No value means the picker was cancelled, and the date stays as it was.
    dialog.setDatePicker([](QWidget*, QDate, QDate, QDate) -> std::optional<QDate> { return std::nullopt; });
    dialog.pickToDate();
    EXPECT_EQ(dialog.toDate(), QDate(2023, 5, 1));
}

TEST_F(AwsImportDialogTest, A403ShowsTheServersMessageOrTheStatus)
{
    searchWith(TestReply::json(403, R"({"message":"Administrators only"})"));
    EXPECT_EQ(dialog.error(), QStringLiteral("Administrators only"));
    EXPECT_FALSE(dialog.errorBanner()->isHidden());
    EXPECT_EQ(dialog.errorLabel()->text(), QStringLiteral("Administrators only"));
    EXPECT_FALSE(dialog.hasSearched());
    EXPECT_FALSE(dialog.isLoading());
    // Without a message in the reply, the text falls back to the status code.
    searchWith(TestReply::json(403, R"({})"));
    EXPECT_EQ(dialog.error(), QStringLiteral("Error fetching results (403)"));
}

TEST_F(AwsImportDialogTest, AResultWithoutDataKeepsTheDialogOpen)
{
    searchWith(TestReply::json(200, kList));
    // The request succeeds but has no resultJson, so the load stops before anything is opened.
    server.route("GET", "/v1/admin/solver/results/a1", TestReply::json(200, R"({"other":1})"));
    waitForTask(dialog.loadFile(dialog.items()[0]));
    EXPECT_EQ(dialog.error(), QStringLiteral("No result data found for this file."));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.loadingId().has_value());
    EXPECT_TRUE(workspace.calls.isEmpty());
}

TEST_F(AwsImportDialogTest, ALoadedSchoolIsWrittenOpenedAndSavedAs)
{
    searchWith(TestReply::json(200, kList));
    server.route("GET", "/v1/admin/solver/results/b1",
        TestReply::json(200, R"({"resultJson":{"school":{"name":"South High"},"schedule":[]}})"));
    waitForTask(dialog.loadFile(dialog.items()[1]));
    EXPECT_FALSE(dialog.error().has_value()) << dialog.error().value_or("").toStdString();
    // The listed id ../x does not become part of the file name; unknown takes its place. The
    // number is the fixed clock in milliseconds, 1700000000000.
    const QString name = QStringLiteral("aws_import_unknown_%1.ktt").arg(clock.now().toDateTime().toMSecsSinceEpoch());
    EXPECT_EQ(QFileInfo(dialog.writtenPath()).fileName(), name);
    // The order matters: the document has to be open before it can get a window or be saved.
    EXPECT_EQ(workspace.calls, QStringList({"open:" + name, "window:maximised", "saveAs"}));
    ASSERT_EQ(workspace.documents.size(), 1u);
    EXPECT_EQ(workspace.documents[0]->school().name(), QStringLiteral("South High"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    removeWritten();
}

TEST_F(AwsImportDialogTest, AFileThatCannotBeOpenedIsReported)
{
    workspace.failOpen = true;
    searchWith(TestReply::json(200, kList));
    server.route("GET", "/v1/admin/solver/results/a1", TestReply::json(200, R"({"resultJson":{"name":"N"}})"));
    waitForTask(dialog.loadFile(dialog.items()[0]));
    EXPECT_EQ(dialog.error(), QStringLiteral("Error loading file: broken document"));
    EXPECT_TRUE(dialog.isVisible());
    // The file is written before it is opened, so it exists even though opening failed and has to
    // be removed. Its name carries the school id n-1 from the list.
    EXPECT_TRUE(QFileInfo(dialog.writtenPath()).fileName().startsWith(QStringLiteral("aws_import_n-1_")));
    removeWritten();
}

TEST(AwsImportDialogDates, DisplayForms)
{
    EXPECT_EQ(AwsImportDialog::displayDate(QDate(2025, 3, 7)), QStringLiteral("07/03/2025"));
    EXPECT_EQ(AwsImportDialog::displayDateTime(QStringLiteral("not a date")), QStringLiteral("not a date"));
    // The expected text goes through the same conversion to local time, so the test holds in any
    // time zone.
    const QDateTime local = QDateTime::fromString(QStringLiteral("2025-03-07T10:05:00Z"), Qt::ISODate).toLocalTime();
    EXPECT_EQ(AwsImportDialog::displayDateTime(QStringLiteral("2025-03-07T10:05:00Z")),
        local.toString(QStringLiteral("dd/MM/yyyy  HH:mm")));
}

}  // namespace
}  // namespace kt
