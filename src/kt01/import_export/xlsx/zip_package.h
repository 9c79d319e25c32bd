// The ZIP side of the spreadsheet packages: a writer that builds an archive in memory from named
// parts, and a reader over an archive held in memory that inflates only the parts asked for, each
// capped while it inflates. Both are values owned by their caller for one read or one write.
#pragma once

#include <memory>
#include <utility>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct zip;

namespace kt {

// The parts of one archive, in the order they are written; every part is compressed with DEFLATE.
// Entry times are fixed, so the same parts always give the same bytes.
class ZipPackageWriter {
public:
    void add(const QString& entryName, QByteArray content);
    // The archive's bytes; raises FileSystemException when libzip fails.
    QByteArray encode() const;

private:
    QList<std::pair<QString, QByteArray>> m_parts;
};

// Caps of a read: one part, all parts read together (a part read twice counts twice) and the
// number of entries in the archive's directory.
struct ZipReadLimits {
    qint64 maxPartBytes = 32LL * 1024 * 1024;
    qint64 maxTotalBytes = 64LL * 1024 * 1024;
    qint64 maxEntries = 10'000;
};

// Reads parts of an archive by exact, case-sensitive entry name. Entry names are only looked up,
// never used as paths. The bytes must outlive the reader.
class ZipPackageReader {
public:
    // Raises FormatException "Not a valid .xlsx (ZIP) file" for bytes that are not a ZIP archive,
    // and a FormatException naming the cap for an archive with too many entries.
    explicit ZipPackageReader(const QByteArray& bytes, ZipReadLimits limits = {});
    ~ZipPackageReader();
    ZipPackageReader(const ZipPackageReader&) = delete;
    ZipPackageReader& operator=(const ZipPackageReader&) = delete;

    // The number of entries of the archive's directory, folders included.
    qint64 entryCount() const;
    // The names of the file entries (not folders), in the archive's own order.
    QStringList entryNames() const;
    // True when a file entry (not a folder) of that name exists.
    bool contains(const QString& entryName) const;
    // The inflated part; raises FormatException when it passes a cap or cannot be inflated
    // (damaged, encrypted or an unknown method). An entry that does not exist raises too.
    QByteArray read(const QString& entryName);

private:
    qint64 locate(const QString& entryName) const;

    struct ArchiveDeleter {
        void operator()(zip* archive) const;
    };
    std::unique_ptr<zip, ArchiveDeleter> m_archive;
    ZipReadLimits m_limits;
    qint64 m_totalRead = 0;
};

}  // namespace kt
