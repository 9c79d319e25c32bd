/*
 * Writes a small zip archive in memory and reads it back: entryCount counts the folder entry data/
 * too, giving 4, while entryNames leaves it out and keeps the order of adding, unsorted.
 */
#include "kt01/import_export/xlsx/zip_package.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

TEST(ZipPackageReader, ListsFileEntriesInArchiveOrderWithoutFolders)
{
    ZipPackageWriter writer;
    writer.add(QStringLiteral("b.xml"), "b");
    writer.add(QStringLiteral("data/"), QByteArray());
    writer.add(QStringLiteral("data/a.xml"), "a");
    writer.add(QStringLiteral("A.txt"), "c");
    const QByteArray bytes = writer.encode();
    const ZipPackageReader reader(bytes);
    EXPECT_EQ(reader.entryCount(), 4);
    EXPECT_EQ(reader.entryNames(), QStringList({"b.xml", "data/a.xml", "A.txt"}));
}

}  // namespace
}  // namespace kt
