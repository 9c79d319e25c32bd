// Inputs that are not regular files, against the converter of every format: a pipe would hold
// the reading for ever and a device would never end, so each is refused before it is read.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/additio/additio_converter_service.h"
#include "kt01/import_export/asc/asc_converter_service.h"
#include "kt01/import_export/brevant/brevant_converter_service.h"
#include "kt01/import_export/fet/fet_converter_service.h"
#include "kt01/import_export/ghc/penalara_converter_service.h"
#include "kt01/import_export/timetabler/timetabler_converter_service.h"
#include "kt01/import_export/untis/untis_gpu_converter_service.h"
#include "kt01/import_export/xlsx/excel_template_converter_service.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"
#include "support/error_message.h"

namespace kt {
namespace {

struct FormatConverter {
    const char* name;
    ImportConverter converter;
};

std::vector<FormatConverter> everyConverter()
{
    return {{"brevant", BrevantConverterService::converter()}, {"penalara", PenalaraConverterService::converter()},
        {"asc", AscConverterService::converter()}, {"additio", AdditioConverterService::converter()},
        {"fet", FetConverterService::converter()}, {"timetabler", TimetablerConverterService::converter()},
        {"template", ExcelTemplateConverterService::converter()}};
}

class SpecialInputTest : public ::testing::Test {
protected:
    QString output() const { return m_dir.filePath(QStringLiteral("out.ktt")); }
    // A named pipe nobody writes to: opening it for reading the ordinary way waits for a writer.
    QString pipe(const QString& name) const
    {
        const QString path = m_dir.filePath(name);
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }
    // What the conversion raises; the output must not have been written.
    QString refusal(const ImportConverter& converter, const QString& input) const
    {
        const QString message =
            test::errorMessageOf<KTException>([&] { test::waitForTask(converter(input, output(), {})); });
        EXPECT_FALSE(QFile::exists(output()));
        return message;
    }

    QTemporaryDir m_dir;
    test::ConsoleCapture m_console;
};

TEST_F(SpecialInputTest, PipesAndDevicesAreRefusedByEveryFileFormat)
{
    const QString fifo = pipe(QStringLiteral("input"));
    const QString device = QStringLiteral("/dev/zero");
    for (const FormatConverter& format : everyConverter()) {
        for (const QString& input : {fifo, device}) {
            const QString message = refusal(format.converter, input);
            EXPECT_TRUE(message.contains(appStrings()->importNotRegularFile(input)))
                << format.name << ": " << message.toStdString();
        }
    }
}

// A folder exists: the import says it is a folder, not that no file is there; "." too, which a
// path field left at the current folder gives.
TEST_F(SpecialInputTest, AFolderIsNamedAsAFolderByEveryFileFormat)
{
    const QString folder = m_dir.filePath(QStringLiteral("Timetables"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const FormatConverter& format : everyConverter()) {
        for (const QString& input : {folder, QStringLiteral(".")}) {
            const QString message = refusal(format.converter, input);
            EXPECT_TRUE(message.contains(appStrings()->importIsFolder(input)))
                << format.name << ": " << message.toStdString();
            EXPECT_FALSE(message.contains(QStringLiteral("not found"))) << format.name;
        }
    }
}

TEST_F(SpecialInputTest, AnUntisFolderReadsRegularFilesOnly)
{
    const QString folder = m_dir.filePath(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile lessons(folder + QStringLiteral("/GPU002.TXT"));
    ASSERT_TRUE(lessons.open(QIODevice::WriteOnly));
    lessons.write("1;1;;;7a;T;MA\n");
    lessons.close();
    const QString timetable = pipe(QStringLiteral("export/GPU001.TXT"));
    const ImportConverter untis = UntisGpuConverterService::converter();
    EXPECT_EQ(refusal(untis, folder), appStrings()->importNotRegularFile(timetable));
    // A pipe of a number the import does not read is left alone.
    ASSERT_TRUE(QFile::remove(timetable));
    pipe(QStringLiteral("export/GPU099.TXT"));
    test::waitForTask(untis(folder, output(), {}));
    EXPECT_TRUE(QFile::exists(output()));
}

}  // namespace
}  // namespace kt
