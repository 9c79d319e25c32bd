// An import into a document another program holds open, against the converter of every format:
// the conversion takes the document's lock before it reads anything, so it refuses and leaves
// the document as it was.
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
#include "kt01/workspace/lock_holder.h"
#include "support/console_capture.h"
#include "support/error_message.h"
#include "support/file_bytes.h"

namespace kt {
namespace {

struct LockedFormat {
    const char* name;
    ImportConverter converter;
    const char* input;  // a fixture the converter imports
};

std::vector<LockedFormat> formatsWithInputs()
{
    return {{"brevant", BrevantConverterService::converter(), "brevant/school.hor"},
        {"penalara", PenalaraConverterService::converter(), "ghc/golden.xml"},
        {"asc", AscConverterService::converter(), "asc/golden.xml"},
        {"additio", AdditioConverterService::converter(), "additio/4B_maths_anonymized.csv"},
        {"fet", FetConverterService::converter(), "fet/minimal.fet"},
        {"timetabler", TimetablerConverterService::converter(), "timetabler/grid.csv"},
        {"template", ExcelTemplateConverterService::converter(), "xlsx/filled.xlsx"},
        {"untis", UntisGpuConverterService::converter(), "untis/school"}};
}

TEST(LockedOutputTest, EveryFormatRefusesADocumentAnotherProgramHoldsAndLeavesItAsItWas)
{
    test::ConsoleCapture console;
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("school.ktt"));
    const QByteArray before("the document another window has open");
    test::writeFileBytes(document, before);
    for (const LockedFormat& format : formatsWithInputs()) {
        SCOPED_TRACE(format.name);
        const QString input = QStringLiteral(KT_TEST_FIXTURES "/import/") + QString::fromLatin1(format.input);
        {
            test::LockHolder holder(document);
            ASSERT_TRUE(holder.locked());
            EXPECT_EQ(
                test::errorMessageOf<StateError>([&] { test::waitForTask(format.converter(input, document, {})); }),
                appStrings()->guiEnvFileOpenElsewhereDetail(QStringLiteral("school.ktt")));
            EXPECT_EQ(test::fileBytes(document), before);
        }
        // Once the other program is gone, the same import replaces the document, and lets go of it
        // when done: a second import may take it again.
        for (int run = 0; run < 2; ++run)
            EXPECT_NO_THROW(test::waitForTask(format.converter(input, document, {})));
        EXPECT_NE(test::fileBytes(document), before);
        test::writeFileBytes(document, before);
    }
}

}  // namespace
}  // namespace kt
