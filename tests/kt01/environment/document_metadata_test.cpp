/*
 * Checks how document metadata is built from a path, written to JSON and read back, compared and
 * printed, and which paths count as temporary. The usual route is create(), then toJson(), then
 * fromJson(), which fills absent keys with defaults and throws on values it can't accept. File
 * name and path stay out of the JSON, so a read-back object has an empty name.
 */
#include "kt01/environment/document_metadata.h"

#include <QDir>
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {
namespace {

TEST(DocumentMetadataTest, CreateTakesTheDecodedLastSegment)
{
    const DocumentMetadata metadata = DocumentMetadata::create(QStringLiteral("/home/ana/My%20School.ktt"));
    // The name is percent-decoded, "My%20School.ktt" giving "My School.ktt", while the path keeps
    // its encoded form.
    EXPECT_EQ(metadata.fileName, QStringLiteral("My School.ktt"));
    EXPECT_EQ(metadata.filePath, QStringLiteral("/home/ana/My%20School.ktt"));
    EXPECT_EQ(metadata.version, 1);
    EXPECT_EQ(metadata.created, metadata.lastModified);
    EXPECT_TRUE(metadata.customProperties.is_object());
}

TEST(DocumentMetadataTest, JsonKeysInOrderWithoutNameOrPath)
{
    DocumentMetadata metadata = DocumentMetadata::create(QStringLiteral("/tmp/a.ktt"));
    metadata.customProperties["colour"] = "blue";
    const Json json = metadata.toJson();
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    // Vector comparison checks order as well as content, so adding, renaming or moving a key fails
    // here.
    EXPECT_EQ(keys,
        (std::vector<std::string>{"version", "applicationVersion", "formatVersion", "created", "lastModified",
            "lastAccessed", "fileSize", "checksum", "createdBy", "lastModifiedBy", "customProperties"}));
    EXPECT_TRUE(json["createdBy"].is_null());

    const DocumentMetadata read = DocumentMetadata::fromJson(json);
    EXPECT_EQ(read.fileName, QString());
    EXPECT_EQ(read.lastModified, metadata.lastModified);
    EXPECT_EQ(read.customProperties, metadata.customProperties);
    // Writing the read-back object again must give the same JSON, which covers the fields not
    // compared one by one above.
    EXPECT_EQ(read.toJson(), json);
}

TEST(DocumentMetadataTest, MissingKeysGiveDefaultsAndWrongKindsRaise)
{
    const DocumentMetadata empty = DocumentMetadata::fromJson(Json::object());
    EXPECT_EQ(empty.version, 1);
    EXPECT_EQ(empty.applicationVersion, QStringLiteral("1.0.0"));
    EXPECT_EQ(empty.formatVersion, QStringLiteral("1.0"));
    EXPECT_EQ(empty.fileSize, 0);
    EXPECT_FALSE(empty.createdBy.has_value());

    // Importers of older days wrote the version as text: such a header is not read.
    EXPECT_THROW(DocumentMetadata::fromJson(Json{{"version", "1.0"}}), TypeError);
    EXPECT_THROW(DocumentMetadata::fromJson(Json{{"customProperties", Json::array()}}), TypeError);
    // A string is the right kind for a date, so the failure is one of format, not of type.
    EXPECT_THROW(DocumentMetadata::fromJson(Json{{"created", "yesterday"}}), FormatException);
}

TEST(DocumentMetadataTest, EqualityAndTextForm)
{
    DocumentMetadata a = DocumentMetadata::create(QStringLiteral("/x/a.ktt"));
    DocumentMetadata b = a;
    // The checksum takes no part in equality, but the version does.
    b.checksum = QStringLiteral("other");
    EXPECT_EQ(a, b);
    b.version = 2;
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.toString(),
        QStringLiteral("DocumentMetadata(fileName: a.ktt, version: 1, lastModified: %1)").arg(a.lastModified.toIso()));
}

TEST(DocumentMetadataTest, TemporaryPaths)
{
    const QString temp = QDir::tempPath();
    // The base name is matched with case and the extension without: "untitled_3.KTT" is temporary,
    // "Untitled.ktt" is not. An ordinary name such as "school.ktt" becomes temporary just by lying
    // in the system's temporary folder.
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("/home/ana/untitled_3.ktt"), true},
        {QStringLiteral("/home/ana/untitled.ktt"), true},
        {QStringLiteral("/home/ana/unnamed.ktt"), true},
        {QStringLiteral("/home/ana/unknown.ktt"), true},
        {QStringLiteral("/home/ana/untitled_3.txt"), false},
        {QStringLiteral("/home/ana/untitled_3.KTT"), true},
        {QStringLiteral("/home/ana/Untitled.ktt"), false},
        {QStringLiteral("/home/ana/school.ktt"), false},
        {temp + QStringLiteral("/school.ktt"), true},
    };
    for (const auto& [path, temporary] : cases)
        EXPECT_EQ(isTemporaryDocumentPath(path), temporary) << path.toStdString();
}

}  // namespace
}  // namespace kt
