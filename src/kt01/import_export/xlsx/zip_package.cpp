/*
 * Packs named parts into a ZIP archive in memory and reads parts back out of one, both through
 * libzip. On the writing side, add only collects parts; encode opens an archive over a growing
 * memory source, hands each part to addPart, closes the archive and copies the finished bytes out
 * with sourceBytes. On the reading side, the constructor opens the caller's bytes and checks the
 * entry count, and lookups go through locate. Each completed read adds to a running total that
 * shrinks what later reads may inflate.
 */
#include "kt01/import_export/xlsx/zip_package.h"

#include <zip.h>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

namespace {

// 1980-01-01 00:00, the earliest time an entry can carry.
constexpr zip_uint16_t kFixedDosDate = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kFixedDosTime = 0;

const QString kNotZipMessage = QStringLiteral("Not a valid .xlsx (ZIP) file");

[[noreturn]] void raiseWriteError(const QString& step, zip_error_t* error)
{
    // Copied into a QString before the throw, because the text belongs to the error, and the
    // handlers in encode discard the archive that owns it.
    const QString reason = QString::fromUtf8(zip_error_strerror(error));
    throw FileSystemException(QStringLiteral("Cannot build the workbook (%1): %2").arg(step, reason));
}

// Adds one part; the archive reads the content in place when it is closed.
void addPart(zip_t* archive, const QString& name, const QByteArray& content)
{
    // The last argument 0 means libzip neither copies nor frees the content, so it must stay alive
    // and unchanged until zip_close. The references into m_parts that encode passes meet this.
    zip_source_t* source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
    if (!source)
        raiseWriteError(QStringLiteral("adding ") + name, zip_get_error(archive));
    const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    // Ownership turns on this result: after a success the archive frees the source, after a
    // failure it is still ours to free. Freeing it after a success would release it twice.
    if (index < 0) {
        zip_source_free(source);
        raiseWriteError(QStringLiteral("adding ") + name, zip_get_error(archive));
    }
    const zip_uint64_t entry = zip_uint64_t(index);
    // The fastest level: a large workbook is mostly repeated markup, which even it packs well.
    constexpr zip_uint32_t kFastestDeflate = 1;
    if (zip_set_file_compression(archive, entry, ZIP_CM_DEFLATE, kFastestDeflate) < 0
        || zip_file_set_dostime(archive, entry, kFixedDosTime, kFixedDosDate, 0) < 0)
        raiseWriteError(QStringLiteral("adding ") + name, zip_get_error(archive));
}

// The whole content of a source that holds a written archive.
QByteArray sourceBytes(zip_source_t* source)
{
    zip_stat_t stat;
    // The size is taken from the source itself, which holds the written archive only once
    // zip_close has succeeded.
    if (zip_source_stat(source, &stat) < 0 || zip_source_open(source) < 0)
        raiseWriteError(QStringLiteral("reading the archive"), zip_source_error(source));
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(source, bytes.data(), stat.size);
    zip_source_close(source);
    // One read is expected to deliver the whole buffer, so a shorter count is a failure. This also
    // matters because the array was left uninitialized.
    if (read != zip_int64_t(stat.size))
        raiseWriteError(QStringLiteral("reading the archive"), zip_source_error(source));
    return bytes;
}

}  // namespace

// Nothing is checked here. A name added twice surfaces in encode, where zip_file_add refuses it
// because it is not given the overwrite flag.
void ZipPackageWriter::add(const QString& entryName, QByteArray content)
{
    m_parts.append({entryName, std::move(content)});
}

QByteArray ZipPackageWriter::encode() const
{
    zip_error_t error;
    zip_error_init(&error);
    // No data and length 0 give an empty buffer that grows as libzip writes to it.
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!memory)
        raiseWriteError(QStringLiteral("creating the archive"), &error);
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    if (!archive) {
        // A failed open leaves the source with the caller; a successful one hands it to the
        // archive.
        zip_source_free(memory);
        raiseWriteError(QStringLiteral("creating the archive"), &error);
    }
    // Closing the archive releases the source once; the written bytes are read from it after.
    zip_source_keep(memory);
    // A failed zip_close leaves the archive open, so discarding it is right for every error in
    // this block. The discard drops the archive's reference to the source and zip_source_free
    // drops the kept one. Nothing may throw after a successful close in here, or a closed archive
    // would be discarded.
    try {
        for (const auto& [name, content] : m_parts)
            addPart(archive, name, content);
        if (zip_close(archive) < 0)
            raiseWriteError(QStringLiteral("writing the archive"), zip_get_error(archive));
    } catch (...) {
        zip_discard(archive);
        zip_source_free(memory);
        throw;
    }
    // The archive is gone by now, so only the kept reference remains to be released, on both
    // paths.
    try {
        QByteArray bytes = sourceBytes(memory);
        zip_source_free(memory);
        return bytes;
    } catch (...) {
        zip_source_free(memory);
        throw;
    }
}

// Discards rather than closes, as a reader has no changes to write back.
void ZipPackageReader::ArchiveDeleter::operator()(zip* archive) const
{
    zip_discard(archive);
}

ZipPackageReader::ZipPackageReader(const QByteArray& bytes, ZipReadLimits limits)
    : m_limits(limits)
{
    // libzip opens an empty buffer as an empty archive; no file of zero bytes is a workbook.
    if (bytes.isEmpty())
        throw FormatException(kNotZipMessage);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    // Released before the checks below, so the throwing path needs no cleanup of its own; the
    // message does not use the libzip error.
    zip_error_fini(&error);
    if (!archive) {
        if (source)
            zip_source_free(source);
        throw FormatException(kNotZipMessage);
    }
    // Owned from here on, so the throw for too many entries still frees the archive. The cap
    // itself is accepted: with the default, 10000 entries pass and 10001 do not.
    m_archive.reset(archive);
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    if (entries > m_limits.maxEntries) {
        throw LimitExceededException(QStringLiteral("The archive holds %1 entries; a workbook may hold at most %2.")
                                         .arg(entries)
                                         .arg(m_limits.maxEntries));
    }
}

ZipPackageReader::~ZipPackageReader() = default;

qint64 ZipPackageReader::locate(const QString& entryName) const
{
    // A folder's entry name ends in "/"; a part never does.
    if (entryName.isEmpty() || entryName.endsWith(u'/'))
        return -1;
    return zip_name_locate(m_archive.get(), entryName.toUtf8().constData(), 0);
}

qint64 ZipPackageReader::entryCount() const
{
    return zip_get_num_entries(m_archive.get(), 0);
}

QStringList ZipPackageReader::entryNames() const
{
    QStringList names;
    const qint64 entries = entryCount();
    for (qint64 index = 0; index < entries; ++index) {
        const char* name = zip_get_name(m_archive.get(), zip_uint64_t(index), 0);
        if (name && !QString::fromUtf8(name).endsWith(u'/'))
            names.append(QString::fromUtf8(name));
    }
    return names;
}

bool ZipPackageReader::contains(const QString& entryName) const
{
    return locate(entryName) >= 0;
}

QByteArray ZipPackageReader::read(const QString& entryName)
{
    const qint64 index = locate(entryName);
    // A missing entry and one libzip cannot open, such as an encrypted one, both end as a null
    // file and raise the same exception. A caller that must tell them apart asks contains first.
    zip_file_t* file = index >= 0 ? zip_fopen_index(m_archive.get(), zip_uint64_t(index), 0) : nullptr;
    if (!file)
        throw FormatException(QStringLiteral("The workbook's part %1 cannot be read.").arg(entryName));
    // The sizes an archive declares are not trusted: the caps hold for what is inflated.
    const qint64 allowed = std::min(m_limits.maxPartBytes, m_limits.maxTotalBytes - m_totalRead);
    QByteArray content;
    char buffer[64 * 1024];
    zip_int64_t read = 0;
    while ((read = zip_fread(file, buffer, sizeof buffer)) > 0) {
        // Tested before appending, so content stays within the allowance; a part of exactly that
        // size passes. With the default caps and 40 MB already read, the allowance is the smaller
        // of 32 and 24 MB, hence 24. Either cap can be the one hit, so the message names both.
        if (content.size() + read > allowed) {
            zip_fclose(file);
            throw LimitExceededException(
                QStringLiteral("The workbook's part %1 inflates beyond %2 MB (%3 MB for all parts "
                               "together); it is refused.")
                    .arg(entryName)
                    .arg(m_limits.maxPartBytes / (1024 * 1024))
                    .arg(m_limits.maxTotalBytes / (1024 * 1024)));
        }
        content.append(buffer, qsizetype(read));
    }
    zip_fclose(file);
    // The loop ends on 0 at the end of the part and on a negative value for an error, which leaves
    // content incomplete.
    if (read < 0)
        throw FormatException(QStringLiteral("The workbook's part %1 is damaged.").arg(entryName));
    // Reached only by a complete read; one that raised adds nothing to the total.
    m_totalRead += content.size();
    return content;
}

}  // namespace kt
