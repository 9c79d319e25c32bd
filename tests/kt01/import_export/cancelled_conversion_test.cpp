// The cancelling of imports: every converter given a large generated input and cancelled from
// another thread while it works ends as cancelled and leaves neither a document nor its lock,
// and every stage of the formats that once converted for many seconds (parsing, mapping, the
// read-back of the document) looks at the token between records. bench/import_hostile_bench
// --stop measures how soon each stops.
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/additio/additio_converter_service.h"
#include "kt01/import_export/additio/additio_csv_parser.h"
#include "kt01/import_export/additio/additio_importer.h"
#include "kt01/import_export/asc/asc_converter_service.h"
#include "kt01/import_export/asc/asc_importer.h"
#include "kt01/import_export/asc/asc_xml_parser.h"
#include "kt01/import_export/brevant/brevant_converter_service.h"
#include "kt01/import_export/fet/fet_converter_service.h"
#include "kt01/import_export/ghc/ghc_document.h"
#include "kt01/import_export/ghc/ghc_parser.h"
#include "kt01/import_export/ghc/penalara_converter_service.h"
#include "kt01/import_export/hostile_inputs.h"
#include "kt01/import_export/imported_document_check.h"
#include "kt01/import_export/timetabler/timetabler_converter_service.h"
#include "kt01/import_export/untis/untis_gpu_converter_service.h"
#include "kt01/import_export/untis/untis_gpu_importer.h"
#include "kt01/import_export/untis/untis_gpu_parser.h"
#include "kt01/import_export/xlsx/excel_template_converter_service.h"
#include "kt01/import_export/xlsx/excel_template_importer.h"
#include "kt01/import_export/xlsx/excel_template_parser.h"
#include "kt01/import_export/xlsx/xlsx_reader.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/objects/school.h"
#include "kt01/objects/school_read_cancellation.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/workspace/document_lock.h"
#include "support/console_capture.h"
#include "support/file_bytes.h"

namespace kt {
namespace {

namespace hostile = test::hostile;

// A format's converter and a large input of it (for Untis, its lessons file in a folder).
struct LargeImport {
    const char* format;
    ImportConverter converter;
    QString fileName;
    std::function<QByteArray()> bytes;
    bool inFolder = false;
};

std::vector<LargeImport> largeImports()
{
    return {
        {"asc", AscConverterService::converter(), QStringLiteral("in.xml"),
            [] { return hostile::ascClassIdsOfOneLesson(100'000); }},
        {"ghc", PenalaraConverterService::converter(), QStringLiteral("in.xml"),
            [] { return hostile::ghcLessons(30'000); }},
        {"additio", AdditioConverterService::converter(), QStringLiteral("in.csv"),
            [] { return hostile::additioSubjects(50'000); }},
        {"untis", UntisGpuConverterService::converter(), QStringLiteral("GPU002.TXT"),
            [] { return hostile::untisLessons(200'000); }, true},
        {"fet", FetConverterService::converter(), QStringLiteral("in.fet"),
            [] { return hostile::fetCrowdedElements(5'000'000); }},
        {"brevant", BrevantConverterService::converter(), QStringLiteral("in.hor"),
            [] { return hostile::brevantProfessors(20'000); }},
        {"timetabler", TimetablerConverterService::converter(), QStringLiteral("in.csv"),
            [] { return hostile::timetablerIdenticalRows(300'000); }},
        {"template", ExcelTemplateConverterService::converter(), QStringLiteral("in.xlsx"),
            [] { return hostile::templateLessons(10'000, hostile::Varying::group); }},
    };
}

// Cancels the token from a thread of its own as soon as the output's lock file appears: the
// conversion has then checked its input and started its worker.
class CancelOnceLocked {
public:
    CancelOnceLocked(const QString& output, CancellationToken cancellation)
        : m_thread([this, lock = DocumentLock::lockPathFor(output), cancellation] {
            while (!m_stop && !QFile::exists(lock))
                std::this_thread::yield();
            if (!m_stop)
                cancellation.cancel();
        })
    {
    }
    ~CancelOnceLocked()
    {
        m_stop = true;
        m_thread.join();
    }
    CancelOnceLocked(const CancelOnceLocked&) = delete;
    CancelOnceLocked& operator=(const CancelOnceLocked&) = delete;

private:
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

TEST(CancelledConversionTest, EveryConverterCancelledFromAnotherThreadEndsAsCancelledAndWritesNothing)
{
    test::ConsoleCapture console;
    QTemporaryDir dir;
    for (const LargeImport& input : largeImports()) {
        SCOPED_TRACE(input.format);
        const QString folder = dir.filePath(QString::fromLatin1(input.format));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + u'/' + input.fileName;
        test::writeFileBytes(file, input.bytes());
        const QString output = dir.filePath(QString::fromLatin1(input.format) + QStringLiteral(".ktt"));
        const CancellationToken cancellation;
        bool cancelled = false;
        {
            const CancelOnceLocked canceller(output, cancellation);
            try {
                test::waitForTask(input.converter(input.inFolder ? folder : file, output, cancellation));
            } catch (const CancelledException&) {
                cancelled = true;
            }
        }
        EXPECT_TRUE(cancellation.isCancelled());
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(QFile::exists(output));
        EXPECT_FALSE(QFile::exists(DocumentLock::lockPathFor(output)));
    }
}

// One stage of a conversion run with the given token.
struct CancellableStage {
    const char* name;
    std::function<void(const CancellationToken&)> run;
};

// The stages of the formats whose conversions took longest, each over a small input of several
// records, so that a loop over them is entered.
std::vector<CancellableStage> cancellableStages()
{
    const QString asc = QString::fromUtf8(hostile::ascClassIdsOfOneLesson(50));
    const QString additio = QString::fromUtf8(hostile::additioSubjects(50));
    const QString untis = QString::fromUtf8(hostile::untisLessons(50));
    const QString ghc = QString::fromUtf8(hostile::ghcLessons(50));
    const auto untisData = [untis](const CancellationToken& cancellation) {
        return UntisGpuParser::parse(UntisGpuTexts{{}, untis, {}, {}, {}, {}, {}}, cancellation);
    };
    const QByteArray workbook = hostile::templateLessons(50, hostile::Varying::group);
    const auto templateData = [workbook] { return ExcelTemplateParser::parse(XlsxReader::read(workbook)); };
    const auto ascSchool = [asc] { return AscImporter().build(AscXmlParser::parse(asc), QStringLiteral("S")).school; };
    return {
        {"aSc parsing", [asc](const CancellationToken& c) { AscXmlParser::parse(asc, c); }},
        {"aSc mapping",
            [asc](const CancellationToken& c) { AscImporter(c).build(AscXmlParser::parse(asc), QStringLiteral("S")); }},
        {"Additio parsing", [additio](const CancellationToken& c) { AdditioCsvParser::parseAll(additio, "f", c); }},
        {"Additio mapping",
            [additio](const CancellationToken& c) {
                AdditioImporter(c).buildAll(AdditioCsvParser::parseAll(additio, "f"), QStringLiteral("S"));
            }},
        {"Untis parsing", [untisData](const CancellationToken& c) { untisData(c); }},
        {"Untis mapping",
            [untisData](const CancellationToken& c) { UntisGpuImporter(c).build(untisData({}), QStringLiteral("S")); }},
        {"GHC parsing", [ghc](const CancellationToken& c) { GhcDocument::read(ghc, c); }},
        {"GHC mapping",
            [ghc](const CancellationToken& c) {
                // The parser reads the document when it is made; its mapping is cancelled after.
                const CancellationToken own;
                GhcParser parser(ghc, own);
                if (c.isCancelled())
                    own.cancel();
                parser.parse();
            }},
        {"template workbook reading", [workbook](const CancellationToken& c) { XlsxReader::read(workbook, c); }},
        {"template mapping",
            [templateData](
                const CancellationToken& c) { ExcelTemplateImporter(c).build(templateData(), QStringLiteral("S")); }},
        {"reading the document back",
            [ascSchool](const CancellationToken& c) {
                Json school = ascSchool();
                const QByteArray document = xml_import::serializedDocument(school, QString());
                checkImportedDocumentOpens(document, std::move(school), c);
            }},
        {"reading a school",
            [ascSchool](const CancellationToken& c) {
                const SchoolReadCancellation reading(c);
                School::fromJson(ascSchool());
            }},
    };
}

TEST(CancelledConversionTest, EachStageOfTheLongestConversionsStopsOnceCancelled)
{
    test::ConsoleCapture console;
    for (const CancellableStage& stage : cancellableStages()) {
        SCOPED_TRACE(stage.name);
        // The stage works on its input...
        EXPECT_NO_THROW(stage.run(CancellationToken()));
        // ...and stops, raising, once its token is cancelled.
        const CancellationToken cancelled;
        cancelled.cancel();
        EXPECT_THROW(stage.run(cancelled), CancelledException);
    }
}

}  // namespace
}  // namespace kt
