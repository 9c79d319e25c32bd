/*
 * Checks when two paths count as the same document. Without files on disk the cleaned text
 * decides; with files, links and relative paths are followed to the real place first.
 */
#include "kt01/workspace/document_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kt {
namespace {

TEST(DocumentPathTest, PathsWithoutFilesAreComparedByTheirCleanedForm)
{
    // Letter case is ignored in the final .ktt extension alone. Folder and base name must match
    // exactly, as must other extensions, so .json and .JSON differ, and a .ktt followed by .bak
    // gets no leniency.
    const struct {
        const char* first;
        const char* second;
        bool same;
    } cases[] = {
        {"/a/b.ktt", "/a/./b.KTT", true},
        {"/a/b.ktt", "/a/c/../b.Ktt", true},
        {"/a/b.ktt", "//a//b.ktt", true},
        {"/a/b.ktt", "/A/b.ktt", false},
        {"/a/b.ktt", "/a/B.ktt", false},
        {"/a/b.ktt", "/a/b.ktt.bak", false},
        {"/a/b.KTT.bak", "/a/b.ktt.bak", false},
        {"/a/b.json", "/a/b.JSON", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSameDocumentPath(c.first, c.second), c.same) << c.first << " " << c.second;
    EXPECT_EQ(canonicalDocumentPath("/a/./b.KTT"), QStringLiteral("/a/b.ktt"));
    // An empty path stays empty and does not turn into the current folder.
    EXPECT_EQ(canonicalDocumentPath(QString()), QString());
}

TEST(DocumentPathTest, RelativePathsAndLinksResolveToTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString real = QDir(dir.path()).filePath("real");
    ASSERT_TRUE(QDir().mkpath(real));
    const QString file = real + "/school.ktt";
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.close();
    const QString link = QDir(dir.path()).filePath("link");
    ASSERT_TRUE(QFile::link(real, link));

    EXPECT_TRUE(isSameDocumentPath(file, link + "/school.ktt"));
    // The folder is resolved even where the file itself is not found under that name.
    EXPECT_TRUE(isSameDocumentPath(file, link + "/school.KTT"));
    // Relative to the current folder, the path must lead back to the same file.
    EXPECT_TRUE(isSameDocumentPath(file, QDir::current().relativeFilePath(file)));
}

}  // namespace
}  // namespace kt
