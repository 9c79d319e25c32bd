/*
 * Checks how a document is saved, loaded and exported, using real files in a temporary folder. The
 * document object holds the school, the metadata, the problems and the unsaved flag, and the tests
 * act on the file and then read these back. Failures come from damaged or oversized input, a
 * replaced file writer, a limit on file size or a missing folder, and the checks then look for the
 * old file or the old school still in place. Round trips open the saved file in a second document
 * whose school starts with another name.
 */
#include <cerrno>
#include <cstring>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

#include "kt01/environment/data_environment.h"
#include "kt01/environment/demo_school_builder.h"
#include "kt01/environment/document_file.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"
#include "support/refused_writes.h"
#include "support/repeated_values.h"

namespace kt {
namespace {

// Each test gets its own empty folder, which QTemporaryDir removes again when the fixture is
// destroyed, so file names can repeat between tests.
class DocumentFileTest : public ::testing::Test {
protected:
    QString pathOf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    std::unique_ptr<DataEnvironment> documentAt(
        const QString& path, const QString& schoolName = QStringLiteral("Lycée"))
    {
        return std::make_unique<DataEnvironment>(path, std::make_unique<School>(schoolName));
    }

    // ASSERT_TRUE needs a function returning void and leaves just this helper, not the calling
    // test. The file is closed when it goes out of scope, so the text is there for the next
    // reader.
    static void writeText(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // A file that cannot be opened gives an empty array, the same as an empty file, so checks for
    // absence use QFile::exists() instead.
    static QByteArray readText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The titles and descriptions of the document's problems other than the unchecked one.
    static QStringList findings(const DataEnvironment& document)
    {
        QStringList list;
        for (const TimetableProblem& problem : document.problems()) {
            // A new document already carries this problem, so it would otherwise turn up in each
            // list of findings.
            if (problem.problemType() != ProblemType::validationNotPerformed)
                list.append(problem.title() + QStringLiteral(": ") + problem.description());
        }
        return list;
    }

    test::ConsoleCapture console;
    QTemporaryDir dir;
};

TEST_F(DocumentFileTest, SavingTwiceCountsTheVersionAndReadsBackTheSchool)
{
    auto document = documentAt(pathOf("school.ktt"));
    document->markAsChanged();
    QCoro::waitFor(document->saveToFile());
    const Timestamp firstSave = document->metadata().lastModified;
    QCoro::waitFor(document->saveToFile());
    // A new document has version 1 and each save adds one, so two saves give 3.
    EXPECT_EQ(document->metadata().version, 3);
    // Not strictly greater, because two quick saves may fall on the same clock tick.
    EXPECT_GE(document->metadata().lastModified, firstSave);
    EXPECT_FALSE(document->hasUnsavedChanges());

    const Json envelope = Json::parse(readText(pathOf("school.ktt")).toStdString());
    auto it = envelope.begin();
    EXPECT_EQ(it.key(), "metadata");
    EXPECT_EQ((++it).key(), "school");
    EXPECT_EQ(envelope["metadata"]["version"], 3);

    auto reopened = documentAt(pathOf("school.ktt"), QStringLiteral("placeholder"));
    QCoro::waitFor(reopened->loadFromFile());
    EXPECT_EQ(reopened->school().name(), QStringLiteral("Lycée"));
    EXPECT_EQ(reopened->metadata().version, 3);
    EXPECT_FALSE(reopened->hasUnsavedChanges());
}

TEST_F(DocumentFileTest, SavingDiscardsTheBackupAndBroadcastsASavedRecord)
{
    auto document = documentAt(pathOf("school.ktt"));
    writeText(document->backup().backupFilePath(), "{}");
    QCoro::waitFor(document->saveToFile());
    EXPECT_FALSE(QFile::exists(document->backup().backupFilePath()));
    ASSERT_FALSE(document->changeHistory().empty());
    EXPECT_EQ(document->changeHistory().back().changeType(), ChangeType::saved);
    EXPECT_EQ(document->changeHistory().back().description(), QStringLiteral("Document saved to file"));
}

TEST_F(DocumentFileTest, AFailedWriteLeavesTheOldFileAndExplainsItself)
{
    const QString path = pathOf("school.ktt");
    writeText(path, "old content");
    // A full disk, an exceeded quota and missing permission get a text of their own; the other
    // codes here use the system's wording after "Cannot save file: ".
    const std::pair<int, QString> cases[] = {
        {ENOSPC, QStringLiteral("Disk full: Not enough space to save file. Please free up disk space.")},
        {EACCES, QStringLiteral("Permission denied: Cannot write to file. Check file permissions.")},
        {EIO, QStringLiteral("Cannot save file: Input/output error")},
        {EDQUOT, QStringLiteral("Disk full: Not enough space to save file. Please free up disk space.")},
        {EFBIG, QStringLiteral("Cannot save file: File too large")},
        // 112 is a full disk only on another system; here it is a host that is down.
        {EHOSTDOWN, QStringLiteral("Cannot save file: Host is down")},
    };
    for (const auto& [code, message] : cases) {
        // A new document per case, so that its findings hold just the error of this save and its
        // version starts at 1.
        auto document = documentAt(path);
        document->markAsChanged();
        // The replacement throws before it writes anything. The init capture copies the code into
        // the lambda, so the writer does not depend on the loop variable.
        document->setFileWriter([code = code](const QString& target, const QByteArray&) {
            throw FileSystemException(QString::fromLocal8Bit(std::strerror(code)), target, code);
        });
        try {
            test::waitForTask(document->saveToFile());
            ADD_FAILURE() << "the save did not fail";
        } catch (const FileSystemException& error) {
            EXPECT_EQ(error.message(), message);
        }
        EXPECT_EQ(findings(*document), QStringList{QStringLiteral("Save Error: ") + message});
        // After a failed save the changes still count as unsaved and no version is used up, so the
        // same save can be tried again.
        EXPECT_EQ(document->metadata().version, 1);
        EXPECT_TRUE(document->hasUnsavedChanges());
        EXPECT_FALSE(document->isSaving());
        EXPECT_EQ(readText(path), QByteArray("old content"));
    }
}

TEST_F(DocumentFileTest, AWriteTheSystemRefusesReportsTheSystemsReason)
{
    const QString path = pathOf("school.ktt");
    writeText(path, "old content");
    // Refused at the first byte, and after the first 4 KB were written.
    for (const rlim_t limit : {rlim_t(0), rlim_t(4096)}) {
        try {
            // Lives only inside the try block, so it is already destroyed when the catch block
            // runs and the files are read back.
            const test::FileSizeLimit limited(limit);
            // One megabyte is above both limits, so the write has to fail in either round.
            DocumentFile::writeAtomically(path, QByteArray(1 << 20, 'x'));
            ADD_FAILURE() << "written under a limit of " << limit;
        } catch (const FileSystemException& error) {
            EXPECT_EQ(error.message(), QString::fromLocal8Bit(std::strerror(EFBIG))) << limit;
            EXPECT_EQ(error.osErrorCode(), EFBIG) << limit;
        }
        EXPECT_EQ(readText(path), QByteArray("old content"));
        // The old file must also be alone: an abandoned temporary file would appear in this list.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("school.ktt")});
    }
}

TEST_F(DocumentFileTest, AnUnwritableFolderFailsWithoutTouchingTheOldFile)
{
    auto document = documentAt(pathOf("missing-folder/school.ktt"));
    EXPECT_THROW(test::waitForTask(document->saveToFile()), FileSystemException);
    EXPECT_FALSE(QFile::exists(pathOf("missing-folder/school.ktt")));
    EXPECT_EQ(document->metadata().version, 1);
}

TEST_F(DocumentFileTest, LoadFailures)
{
    struct Case {
        const char* name;
        QByteArray content;
        QString finding;  // the beginning of "title: description"
    };
    const QString refused = QStringLiteral("File Format Error: Invalid school data: ");
    // The oversized inputs go past 100000 keys or entries and, by one, past 10000000 values.
    // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds. The empty content
    // of missing.ktt means that no file is written. Wrong types and a repeated room id are valid
    // JSON and are refused as school data.
    const Case cases[] = {
        {"list.ktt", "[1, 2]", QStringLiteral("Load Error: Unexpected error: ")},
        {"broken.ktt", "{\"school\": ", QStringLiteral("File Format Error: Invalid JSON format: ")},
        {"missing.ktt", QByteArray(), QStringLiteral("File System Error: File does not exist")},
        {"many-keys.ktt",
            test::documentWithMany(
                "{", 200000, [](int i) { return "\"k" + QByteArray::number(i) + "\":0"; }, "}"),
            refused + QStringLiteral(R"(Too many keys in "school": 200000 (max 100000).)")},
        {"many-ids.ktt",
            test::documentWithMany(R"({"courses": [{"studentGroups": [{"groupLectures": [{"sessionIDs": [)", 200000,
                [](int i) { return "\"" + QByteArray::number(i) + "\""; }, "]}]}]}]}"),
            refused + QStringLiteral(R"(Too many entries in "sessionIDs": 200000 (max 100000).)")},
        {"many-values.ktt",
            test::documentWithMany(R"({"unknown": [)", 10000001, [](int) { return QByteArray("0"); }, "]}"),
            refused + QStringLiteral("Document holds too many values (max 10000000).")},
        {"unsigned.ktt", R"({"school": {"workingDays": 9223372036854775808}})",
            refused
                + QStringLiteral(R"("workingDays" out of range: 9223372036854775808 )"
                                 "(must be -9223372036854775808..9223372036854775807)")},
        {"group-list.ktt", R"({"school": {"courses": [{"id": 1, "studentGroups": [[]]}]}})",
            refused + QStringLiteral("type 'List' is not a subtype of type 'Map' of 'studentGroups'")},
        {"school-list.ktt", R"({"school": []})",
            refused + QStringLiteral("type 'List' is not a subtype of type 'Map' of 'school'")},
        {"school-null.ktt", R"({"school": null})",
            refused + QStringLiteral("type 'Null' is not a subtype of type 'Map' of 'school'")},
        {"shared-id.ktt", R"({"school": {"rooms": [{"id": 3, "name": "Lab"}, {"id": 3, "name": "Hall"}]}})",
            refused + QStringLiteral(R"(Two rooms have the id 3: "Lab" and "Hall".)")},
    };
    for (const Case& c : cases) {
        if (!c.content.isEmpty())
            writeText(pathOf(c.name), c.content);
        auto document = documentAt(pathOf(c.name));
        EXPECT_ANY_THROW(test::waitForTask(document->loadFromFile())) << c.name;
        const QStringList found = findings(*document);
        // One failure, one finding: the error is thrown to the caller and also recorded once in
        // the document.
        ASSERT_EQ(found.size(), 1) << c.name;
        EXPECT_TRUE(found.first().startsWith(c.finding)) << found.first().toStdString();
        EXPECT_EQ(document->school().name(), QStringLiteral("Lycée")) << "the previous school stays";
        EXPECT_FALSE(document->isLoading());
    }
}

TEST_F(DocumentFileTest, AnOversizedFileIsRefusedBeforeItIsRead)
{
    const QString path = pathOf("huge.ktt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(DocumentFile::kMaxDocumentBytes + 1));  // sparse: no disk used
    }
    auto document = documentAt(path);
    // The file is one byte over the limit and holds no JSON, so this exception type shows that its
    // size was judged before its contents.
    EXPECT_THROW(test::waitForTask(document->loadFromFile()), DocumentTooLargeException);
    const QStringList found = findings(*document);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found.first().startsWith(QStringLiteral("Load Error: The file is too large to open")));
}

TEST_F(DocumentFileTest, MetadataOfTheFileNeverRenamesTheDocument)
{
    const QString path = pathOf("named.ktt");
    // The version is taken from the file, but name and path stay those the document was opened
    // with, so a file that was renamed or moved keeps its present place.
    writeText(path, R"({"metadata": {"fileName": "other.ktt", "filePath": "/elsewhere/other.ktt", "version": 7}})");
    auto document = documentAt(path);
    QCoro::waitFor(document->loadFromFile());
    EXPECT_EQ(document->metadata().version, 7);
    EXPECT_EQ(document->metadata().fileName, QStringLiteral("named.ktt"));
    EXPECT_EQ(document->metadata().filePath, path);
    // Without "school" the current school stays.
    EXPECT_EQ(document->school().name(), QStringLiteral("Lycée"));
}

TEST_F(DocumentFileTest, ATextVersionKeepsTheHeaderAndLoadingGoesOn)
{
    const QString path = pathOf("imported.ktt");
    // The version is text where a number is expected. The metadata are given up with a warning and
    // version 1 stays, but the school beside them is still read.
    writeText(path, R"({"metadata": {"version": "1.0"}, "school": {"name": "Imported"}})");
    auto document = documentAt(path);
    document->markAsChanged();
    QCoro::waitFor(document->loadFromFile());
    EXPECT_TRUE(console.contains(QStringLiteral("Warning: Could not load metadata: ")));
    EXPECT_EQ(document->metadata().version, 1);
    EXPECT_EQ(document->school().name(), QStringLiteral("Imported"));
    EXPECT_FALSE(document->hasUnsavedChanges());
    // A new document already has the unchecked problem, so loading must not leave a second one.
    int unchecked = 0;
    for (const TimetableProblem& problem : document->problems())
        unchecked += problem.problemType() == ProblemType::validationNotPerformed ? 1 : 0;
    EXPECT_EQ(unchecked, 1);
}

TEST_F(DocumentFileTest, ExportHoldsSchoolMetadataAndProblems)
{
    auto document = documentAt(pathOf("export.ktt"));
    const Json exported = document->exportToJson();
    // Collected in iteration order; the expected order is not alphabetical, so it also shows that
    // Json keeps the order of insertion.
    std::vector<std::string> keys;
    for (const auto& item : exported.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"school", "metadata", "problems"}));
    EXPECT_EQ(exported["problems"].size(), 1u);
    EXPECT_EQ(exported["problems"][0]["problemType"], "validationNotPerformed");
}

TEST_F(DocumentFileTest, TheDemoSchoolSavedAndReopenedKeepsEveryPlacement)
{
    const QString path = pathOf("demo.ktt");
    auto saved = documentAt(path);
    std::mt19937 random(7);
    DemoSchoolBuilder::build(saved->school(),
        {SchoolYear{
             QStringLiteral("Year 1"), {QStringLiteral("Maths"), QStringLiteral("Art"), QStringLiteral("Music")}},
            SchoolYear{QStringLiteral("Year 2"), {QStringLiteral("Maths"), QStringLiteral("History")}}},
        random);
    saved->markAsChanged();
    QCoro::waitFor(saved->saveToFile());

    auto reopened = documentAt(path, QStringLiteral("placeholder"));
    QCoro::waitFor(reopened->loadFromFile());

    // Session 12 on day 0 at hour 3 with status index 1 becomes "12@0/3:1". Unplaced sessions are
    // included, and the lists are compared in order, so ids and sequence have to survive the file
    // as well.
    const auto placements = [](const School& school) {
        QStringList found;
        for (const Session* session : school.sessions())
            found.append(QStringLiteral("%1@%2/%3:%4")
                             .arg(session->id)
                             .arg(session->getDay())
                             .arg(session->getHour())
                             .arg(sessionStatusIndex(session->getStatus())));
        return found;
    };
    // Two empty lists would be equal too, so there must be something to compare.
    ASSERT_GT(saved->school().sessions().size(), 0u);
    EXPECT_EQ(placements(reopened->school()), placements(saved->school()));
    EXPECT_FALSE(reopened->hasUnsavedChanges());
}

}  // namespace
}  // namespace kt
