/*
 * Checks the closing steps of an import: a school is wrapped in an envelope with metadata,
 * serialised to bytes, and written to disk only when the bytes pass as a document that would open.
 * The reading tests go by exception type and message. The writing tests look at the folder
 * afterwards, because a refused document must leave an existing target as it was and create
 * nothing new. The last test runs an ImporterResult through preparedDocument, which hands back the
 * bytes together with warnings, counts and the start of a summary line.
 */
#include "kt01/import_export/xml_import.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/environment/document_metadata.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/utils/clock.h"
#include "kt01/utils/timestamp.h"
#include "support/error_message.h"
#include "support/file_bytes.h"

namespace kt {
namespace {

// Small document that passes the check before writing, so a test using it can fail only for
// reasons of the file system.
const QByteArray kOpenableDocument = R"({"metadata":{"version":1},"school":{"id":0,"name":"S"}})";

TEST(XmlImportTest, EnvelopeHasIntegerVersionSourceAndLocalTime)
{
    const Json document = xml_import::documentEnvelope(Json::object({{"id", 0}}), QStringLiteral("fet-xml"));
    ASSERT_EQ(document.size(), 2u);
    EXPECT_EQ(document.begin().key(), "metadata");
    const Json& metadata = document["metadata"];
    // Keys are gathered in iteration order, so this also pins that the JSON object keeps insertion
    // order. A sorting object would give lastModified, source, version.
    std::vector<std::string> keys;
    for (auto it = metadata.begin(); it != metadata.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "source", "lastModified"}));
    EXPECT_TRUE(metadata["version"].is_number_integer());
    EXPECT_EQ(metadata["version"], 1);
    const QString lastModified = QString::fromStdString(metadata["lastModified"].get<std::string>());
    EXPECT_TRUE(Timestamp::parseIso(lastModified).has_value()) << lastModified.toStdString();
    // Without the Z suffix the text does not claim to be UTC.
    EXPECT_FALSE(lastModified.endsWith(u'Z'));
    // An empty source leaves the key out altogether instead of storing an empty text.
    EXPECT_FALSE(xml_import::documentEnvelope(Json::object(), QString())["metadata"].contains("source"));
    // The document reader takes this metadata over instead of replacing it.
    const DocumentMetadata read = DocumentMetadata::fromJson(metadata);
    EXPECT_EQ(read.version, 1);
    EXPECT_EQ(read.lastModified, *Timestamp::parseIso(lastModified));
}

TEST(XmlImportTest, SerialisationIsCompactUtf8)
{
    const Json document = Json::object({{"name", "\u00C9cole \"A\""}, {"list", Json::array({1, 2})}});
    EXPECT_EQ(xml_import::serialize(document),
        QByteArray("{\"name\":\"\xC3\x89"
                   "cole \\\"A\\\"\",\"list\":[1,2]}"));
}

// There are two ways to the same bytes, and they must not drift apart. The school holds a quote, a
// line break, an empty array and a fraction, where two writers would most easily differ.
TEST(XmlImportTest, SerialisedDocumentIsTheSerialisedEnvelope)
{
    // The clock is replaced because both calls stamp lastModified. With a running clock the two
    // texts could differ in the time alone.
    ManualClock clock;
    const ScopedClock installed(clock);
    const Json school = Json::object({{"id", 0}, {"name", "\u00C9cole \"A\"\n"},
        {"courses", Json::array({Json::object({{"id", 1}, {"studentGroups", Json::array()}})})}, {"ratio", 0.5}});
    for (const QString& source : {QString(), QStringLiteral("fet-xml")}) {
        SCOPED_TRACE(source.toStdString());
        EXPECT_EQ(xml_import::serializedDocument(school, source),
            xml_import::serialize(xml_import::documentEnvelope(school, source)));
    }
}

TEST(XmlImportTest, BaseNameDropsFolderAndLastExtension)
{
    EXPECT_EQ(xml_import::baseName(QStringLiteral("/a/b/school.v2.fet")), QStringLiteral("school.v2"));
    // The only dot stands at the start of the name, so dropping the last extension leaves nothing.
    EXPECT_EQ(xml_import::baseName(QStringLiteral("/a/b/.fet")), QString());
}

TEST(XmlImportTest, MissingInputIsReportedWithItsPath)
{
    const QString path = QStringLiteral("/nonexistent/folder/file.fet");
    EXPECT_EQ(test::errorMessageOf<PathNotFoundException>([&] { xml_import::readInputFile(path); }),
        QStringLiteral("File not found: ") + path);
    // A folder exists: it is named as a folder, not as missing.
    QTemporaryDir dir;
    EXPECT_EQ(test::errorMessageOf<FileSystemException>([&] { xml_import::readInputFile(dir.path()); }),
        appStrings()->importIsFolder(dir.path()));
}

TEST(XmlImportTest, CheckedWriteReplacesAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.ktt"));
    test::writeFileBytes(path, "old");
    xml_import::writeCheckedDocument(kOpenableDocument, path);
    EXPECT_EQ(test::fileBytes(path), kOpenableDocument);
}

TEST(XmlImportTest, ADocumentThatWouldNotOpenIsNeverWritten)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("fresh.ktt"));
    const QString existing = dir.filePath(QStringLiteral("existing.ktt"));
    test::writeFileBytes(existing, "old");
    // Each entry breaks in its own way: JSON cut off, no school, a day given as text, an id given
    // as text, a start of 2000 minutes in a day of 1440, a name that is a number, a name that is
    // an array, and working days given as text.
    const QByteArray broken[] = {
        "{\"metadata\":{},\"school\":",
        R"({"metadata":{"version":1}})",
        R"({"school":{"sessions":[{"id":1,"day":"Monday"}]}})",
        R"({"school":{"professors":[{"id":"2","name":"T"}]}})",
        R"({"school":{"timeCollections":[{"id":1,"intervals":[[{"day":0,"startMinutes":2000,"durationMinutes":60}]],"slotTypes":[[0]]}]}})",
        R"({"school":{"name":5}})",
        R"({"school":{"courses":[{"id":1,"name":["C"]}]}})",
        R"({"school":{"workingDays":"5"}})",
    };
    for (const QByteArray& document : broken) {
        // Both targets are tried, since a refusal must neither create a new file nor touch the old
        // bytes of an existing one.
        EXPECT_THROW(xml_import::writeCheckedDocument(document, fresh), KTException) << document.toStdString();
        EXPECT_THROW(xml_import::writeCheckedDocument(document, existing), KTException) << document.toStdString();
        EXPECT_FALSE(QFile::exists(fresh)) << document.toStdString();
        EXPECT_EQ(test::fileBytes(existing), "old") << document.toStdString();
    }
    // Listing the whole folder also catches a temporary file left behind under another name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("existing.ktt")});
}

TEST(XmlImportTest, AFailedWriteLeavesNoFile)
{
    QTemporaryDir dir;
    // The parent folder does not exist. The document itself is fine, so the error has to come from
    // the writing step, hence the narrower exception type.
    const QString path = dir.filePath(QStringLiteral("missing-folder/out.ktt"));
    EXPECT_THROW(xml_import::writeCheckedDocument(kOpenableDocument, path), FileSystemException);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(XmlImportTest, PreparedDocumentCarriesTheCountsAndTheSummaryLead)
{
    ImporterResult result;
    result.school = Json::object({{"id", 0}, {"name", "S"}});
    result.warnings = {QStringLiteral("w")};
    // The eight counts all differ, so a placeholder filled from the wrong key shows up in the
    // summary text.
    result.counts = {{QStringLiteral("teachers"), 1}, {QStringLiteral("rooms"), 2}, {QStringLiteral("years"), 3},
        {QStringLiteral("classes"), 4}, {QStringLiteral("lectures"), 5}, {QStringLiteral("optional"), 6},
        {QStringLiteral("placed"), 7}, {QStringLiteral("unplaced"), 8}};
    const PreparedImport prepared =
        xml_import::preparedDocument(result, QStringLiteral("fet-xml"), QStringLiteral("FetConverterService"),
            QStringLiteral("imported {teachers} teachers, {rooms} rooms, {years} years, {classes} classes, {lectures} "
                           "lectures ({optional} optional, {placed} placed, {unplaced} unplaced)"));
    const Json document = json::parse(prepared.document);
    EXPECT_EQ(document["school"], result.school);
    EXPECT_EQ(document["metadata"]["source"], "fet-xml");
    EXPECT_EQ(prepared.warnings, QStringList{QStringLiteral("w")});
    // The lead is the service name, a colon and the filled template, and it ends in an open arrow
    // for more text to follow.
    EXPECT_EQ(prepared.summaryLead,
        QStringLiteral("FetConverterService: imported 1 teachers, 2 rooms, 3 years, 4 classes, 5 lectures (6 optional, "
                       "7 placed, 8 unplaced) -> "));
    EXPECT_EQ(prepared.counts, result.counts);
}

}  // namespace
}  // namespace kt
