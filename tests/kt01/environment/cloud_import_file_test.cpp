/*
 * Covers turning a downloaded school into a local document file. The school id is reduced to a
 * harmless file name part, the Json is put into the document envelope if it lacks one, and write
 * combines both steps in a private temporary folder. The first tests check these steps alone and
 * the last one follows a file to disk.
 */
#include "kt01/environment/cloud_import_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "kt01/environment/document_metadata.h"

namespace kt {
namespace {

// A null component marks the case where the id is too long and the expected text depends on
// kMaxSchoolIdLength.
struct IdCase {
    std::optional<QString> id;
    const char* component;
};

TEST(CloudImportFile, TheSchoolIdIsKeptOnlyAsOneSafeComponent)
{
    // One unsuitable character discards the whole id and is not replaced: "a b" becomes "unknown",
    // not "a_b". Length is treated differently, as 100 letters are cut to the limit and kept.
    const IdCase cases[] = {
        {QStringLiteral("school-42_A"), "school-42_A"},
        {std::nullopt, "unknown"},
        {QString(), "unknown"},
        {QStringLiteral("../x"), "unknown"},
        {QStringLiteral("a/b"), "unknown"},
        {QStringLiteral(".."), "unknown"},
        {QStringLiteral("a b"), "unknown"},
        {QStringLiteral("tab\there"), "unknown"},
        {QStringLiteral("école"), "unknown"},
        {QString(100, QLatin1Char('x')), nullptr},
    };
    for (const IdCase& c : cases) {
        const QString component = CloudImportFile::schoolIdComponent(c.id);
        if (c.component)
            EXPECT_EQ(component, QString::fromUtf8(c.component)) << c.id.value_or("<none>").toStdString();
        else
            EXPECT_EQ(component, QString(CloudImportFile::kMaxSchoolIdLength, QLatin1Char('x')));
    }
    EXPECT_EQ(
        CloudImportFile::fileName(std::nullopt, 1700000000123), QStringLiteral("aws_import_unknown_1700000000123.ktt"));
    EXPECT_EQ(CloudImportFile::fileName(QStringLiteral("s1"), 5), QStringLiteral("aws_import_s1_5.ktt"));
}

TEST(CloudImportFile, ASchoolIsWrappedInTheDocumentEnvelopeAndADocumentIsNot)
{
    const Json school = Json::parse(R"({"name":"North","courses":[]})");
    const Json wrapped = CloudImportFile::documentFor(school, QStringLiteral("/tmp/aws_import_x_1.ktt"));
    ASSERT_TRUE(wrapped.contains("metadata"));
    EXPECT_TRUE(wrapped["metadata"].is_object());
    EXPECT_EQ(wrapped["school"], school);
    // Reading the header back through DocumentMetadata shows that it is usable, with version 1 for
    // a newly wrapped school.
    EXPECT_EQ(DocumentMetadata::fromJson(wrapped["metadata"]).version, 1);

    // Already has metadata and school, so it must come back unchanged; a second envelope would
    // bury the school one level too deep.
    const Json document = Json::parse(R"({"metadata":{"version":3},"school":{"name":"South"}})");
    EXPECT_EQ(CloudImportFile::documentFor(document, QStringLiteral("/tmp/a.ktt")), document);
}

TEST(CloudImportFile, WritesIntoAPrivateFolderOfTheTemporaryDirectory)
{
    const Json school = Json::parse(R"({"name":"North"})");
    // The id tries to climb out of the folder and therefore ends up as "unknown" in the file name.
    const QString path = CloudImportFile::write(school, QStringLiteral("../x"), 77);
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    EXPECT_EQ(file.fileName(), QStringLiteral("aws_import_unknown_77.ktt"));
    EXPECT_TRUE(file.absoluteFilePath().startsWith(QDir::tempPath()));
    EXPECT_TRUE(isTemporaryDocumentPath(path));
    // Masks out the owner bits; an empty remainder means that neither the group nor others can
    // read or write the folder.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFile::Permissions());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const Json read = Json::parse(written.readAll().toStdString());
    EXPECT_EQ(read["school"], school);
    written.close();
    // The folder outlives the call to write, so the test removes it itself, after closing the file
    // inside.
    QDir(folder.absoluteFilePath()).removeRecursively();
}

}  // namespace
}  // namespace kt
