#include "kt01/import_export/brevant/brevant_converter_service.h"

#include <limits>
#include <memory>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/brevant/brevant_school_mapper.h"
#include "kt01/import_export/safe_xml_reader.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/import_export/xlsx/zip_package.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

namespace {

// The name its console lines begin with.
const QString kService = QStringLiteral("BrevantConverterService");

// A whole school is read as a handful of elements, each with everything below it.
constexpr XmlLimits kXmlLimits{.maxDepth = 32, .maxTextLength = qsizetype(16) << 20, .maxElements = 2'000'000};

bool declaresUtf8(const QByteArray& bytes)
{
    const QString encoding = text_import::declaredEncoding(bytes, text_import::DeclarationReading::exact);
    return encoding == u"utf-8" || encoding == u"utf8";
}

}  // namespace

bool BrevantConverterService::_isDocumentEntry(const QString& entryName)
{
    return entryName == u"horario.hor" || entryName.endsWith(u".xml");
}

std::optional<QByteArray> BrevantConverterService::unpack(const QByteArray& bytes)
{
    // An archive starts with an entry's header, or with the end record when it is empty; the
    // XML document itself starts with neither.
    if (!bytes.startsWith("PK\x03\x04") && !bytes.startsWith("PK\x05\x06"))
        return std::nullopt;
    std::optional<ZipPackageReader> archive;
    try {
        // The entry count is checked below, so that a refused archive says why.
        archive.emplace(bytes, ZipReadLimits{kMaxEntryBytes, kMaxEntryBytes, std::numeric_limits<qint64>::max()});
    } catch (const FormatException&) {
        // The reader's reason speaks of workbooks; this file is a damaged archive.
        throw FormatException(kDamagedArchiveMessage);
    }
    if (archive->entryCount() > kMaxEntries)
        throw FormatException(QStringLiteral("The archive holds %1 entries; at most %2 are read.")
                                  .arg(archive->entryCount())
                                  .arg(kMaxEntries));
    for (const QString& name : archive->entryNames()) {
        if (!_isDocumentEntry(name))
            continue;
        try {
            return archive->read(name);
        } catch (const FormatException&) {
            throw FormatException(
                QStringLiteral("The archive's entry %1 cannot be unpacked: it is damaged or larger than %2 MB.")
                    .arg(name)
                    .arg(kMaxEntryBytes / (1024 * 1024)));
        }
    }
    throw FormatException(QStringLiteral("The archive holds no \"horario.hor\" and no \".xml\" entry."));
}

QString BrevantConverterService::_text(const QByteArray& bytes)
{
    const QByteArray content = unpack(bytes).value_or(bytes);
    if (declaresUtf8(content)) {
        if (std::optional<QString> text = text_import::decodeUtf8Strict(content))
            return text_import::withoutByteOrderMark(std::move(*text));
    }
    return text_import::decodeLatin1(content);
}

BrevantSchool BrevantConverterService::_parseXmlToSchool(const QString& text, const CancellationToken& cancellation)
{
    // Every "&" is taken literally: the file's escapes reach the names as written, where the
    // name table replaces its own, and a bare "&" cannot break the parse.
    QString escaped = text;
    escaped.replace(u'&', QStringLiteral("&amp;"));
    SafeXmlReader reader(escaped, kXmlLimits, cancellation);
    XmlElement root;
    root.name = reader.enterRoot();
    if (const QString id = reader.attribute(u"id"); !id.isNull())
        root.attributes.append({QStringLiteral("id"), id});
    static const QStringList kRead{QStringLiteral("name"), QStringLiteral("timeCollection"), QStringLiteral("room"),
        QStringLiteral("professor"), QStringLiteral("meeting"), QStringLiteral("course")};
    reader.forEachChildElement([&](const QString& name) {
        if (kRead.contains(name))
            root.children.push_back(reader.readElement());
    });
    reader.readToEnd();
    return BrevantSchoolMapper::map(root);
}

BrevantSchool BrevantConverterService::prepare(const QByteArray& bytes, const CancellationToken& cancellation)
{
    return _parseXmlToSchool(_text(bytes), cancellation);
}

PreparedImport BrevantConverterService::document(BrevantSchool school)
{
    assignGeneratorIds(school);
    PreparedImport prepared;
    prepared.document = xml_import::serialize(xml_import::documentEnvelope(std::move(school.school), QString()));
    prepared.summaryLead = kService + QStringLiteral(": Successfully converted to ");
    return prepared;
}

ImportConverter BrevantConverterService::converter()
{
    return import_conversion::reportingFileConverter(kService, kErrorPrefix,
        [](const QByteArray& bytes, const QString& /*inputPath*/,
            const CancellationToken& cancellation) -> import_conversion::Completion {
            // The ids are drawn on the caller's thread, which owns the model's counters.
            return [school = std::make_shared<BrevantSchool>(prepare(bytes, cancellation))]() {
                return document(std::move(*school));
            };
        });
}

}  // namespace kt
