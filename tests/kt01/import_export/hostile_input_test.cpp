// The hostile-input tables of the formats: small generated files of the kinds that once took an
// importer minutes or gigabytes, each at two sizes that show how the work grows. Every input
// converts or is refused with its message; bench/import_hostile_bench times the same inputs at
// the sizes first reported.
#include <functional>
#include <vector>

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
#include "kt01/import_export/hostile_inputs.h"
#include "kt01/import_export/safe_xml_reader.h"
#include "kt01/import_export/timetabler/timetabler_converter_service.h"
#include "kt01/import_export/untis/untis_gpu_converter_service.h"
#include "kt01/import_export/xlsx/excel_template_converter_service.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/utils/json.h"
#include "support/console_capture.h"
#include "support/error_message.h"
#include "support/file_bytes.h"

namespace kt {
namespace {

namespace hostile = test::hostile;

// The name serves twice, as the trace label and as the case's folder, so two cases of one name in
// the same test would share a folder.
struct HostileCase {
    std::string name;
    // A generator instead of the bytes themselves: an input of several megabytes exists only while
    // its own case writes it to disk.
    std::function<QByteArray()> bytes;
    // The start of the refusal; empty when the input converts.
    QString refusal;
    // What the converted school must show.
    std::function<void(const Json& school)> check = {};
};

// Built from the reader's own cap and the program's own text, so the expectation follows a change
// to either. The prefix is for converters that put their own words in front of the reader's
// message.
QString attributesRefused(const QString& prefix = QString())
{
    return prefix
        + appStrings()->importTooManyAttributes(QString::number(XmlLimits::kDefaultMaxAttributes), QStringLiteral("1"));
}

// The two sizes of a case, named after them.
std::vector<HostileCase> atSizes(const char* what, int small, int large, const std::function<QByteArray(int)>& bytes,
    const QString& refusal, const std::function<void(const Json&, int)>& check = {})
{
    // The callers here pass a large size twice the small one, so work that grows with the square
    // of the size would take four times as long in the second case.
    std::vector<HostileCase> cases;
    for (const int size : {small, large}) {
        // Captured by copy, because the cases run after this function has returned and its
        // reference parameters may be gone. Sizes 20,000 and 40,000 give the names "20000
        // attributes of one element" and "40000 attributes of one element".
        HostileCase c{std::to_string(size) + " " + what, [=] { return bytes(size); }, refusal};
        // An absent check must stay empty: wrapped in a lambda it would look present to
        // expectOutcomes and then throw when called.
        if (check)
            c.check = [=](const Json& school) { check(school, size); };
        cases.push_back(std::move(c));
    }
    return cases;
}

std::vector<HostileCase> joined(std::initializer_list<std::vector<HostileCase>> parts)
{
    // An initializer list gives only const access to its elements, so the cases are copied; they
    // hold functions, not the generated bytes.
    std::vector<HostileCase> all;
    for (const std::vector<HostileCase>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class HostileInputTest : public ::testing::Test {
protected:
    // Each input through the converter, written as a file of that name (or, for an Untis export,
    // as that file of a folder): refused with its message and nothing written, or converted.
    void expectOutcomes(const ImportConverter& converter, const QString& fileName,
        const std::vector<HostileCase>& cases, bool inFolder = false)
    {
        for (const HostileCase& c : cases) {
            SCOPED_TRACE(c.name);
            // "20000 classes of one lesson" becomes the folder "20000_classes_of_one_lesson". With
            // a folder of its own, an export read as a folder holds just the one file written for
            // it.
            const QString folder = m_dir.filePath(QString::fromStdString(c.name).replace(u' ', u'_'));
            // A fatal assertion leaves this helper, so the cases after it are not run.
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString file = folder + u'/' + fileName;
            test::writeFileBytes(file, c.bytes());
            const QString output = folder + QStringLiteral("/out.ktt");
            const QString input = inFolder ? folder : file;
            if (!c.refusal.isEmpty()) {
                const QString message =
                    test::errorMessageOf<KTException>([&] { test::waitForTask(converter(input, output, {})); });
                // Only the start is compared, which leaves the rest of the message free to vary;
                // the failure output is cut to 300 characters.
                EXPECT_TRUE(message.startsWith(c.refusal)) << message.left(300).toStdString();
                EXPECT_FALSE(QFile::exists(output));
                continue;
            }
            EXPECT_NO_THROW(test::waitForTask(converter(input, output, {})));
            ASSERT_TRUE(QFile::exists(output));
            // The output wraps the school in an envelope; the check sees only the part under
            // "school".
            if (c.check)
                c.check(json::parse(test::fileBytes(output))["school"]);
            // Gives the space back before the next case; the inputs stay until the temporary
            // folder goes with the fixture.
            QFile::remove(output);
        }
    }

    QTemporaryDir m_dir;
    test::ConsoleCapture m_console;
};

// Sums over the courses, so the total is the same whether the groups sit in one course or are
// spread over many.
std::size_t groupCount(const Json& school)
{
    std::size_t groups = 0;
    for (const Json& course : school["courses"])
        groups += course["studentGroups"].size();
    return groups;
}

TEST_F(HostileInputTest, Fet)
{
    // The second pair fills the file with whole elements up to about the given size and leaves the
    // activities list empty, hence no sessions.
    expectOutcomes(FetConverterService::converter(), QStringLiteral("input.fet"),
        joined({atSizes("attributes of one element", 20'000, 40'000, hostile::fetAttributes, attributesRefused()),
            // Elements at the cap are read, in time that grows with the file.
            atSizes("bytes of elements at the attribute cap", 2'000'000, 4'000'000, hostile::fetCrowdedElements,
                QString(), [](const Json& school, int) { EXPECT_TRUE(school["sessions"].empty()); })}));
}

TEST_F(HostileInputTest, Asc)
{
    expectOutcomes(AscConverterService::converter(), QStringLiteral("input.xml"),
        joined({atSizes("attributes of one element", 20'000, 40'000, hostile::ascAttributes, attributesRefused()),
            atSizes("classes of one lesson", 20'000, 40'000, hostile::ascClassesOfOneLesson, QString(),
                [](const Json& school, int classes) {
                    // One lesson of one period a week for 20,000 classes must give 20,000 groups,
                    // and a session for each of them.
                    EXPECT_EQ(groupCount(school), std::size_t(classes));
                    EXPECT_EQ(school["sessions"].size(), std::size_t(classes));
                })}));
}

TEST_F(HostileInputTest, Ghc)
{
    expectOutcomes(PenalaraConverterService::converter(), QStringLiteral("input.xml"),
        joined({atSizes("attributes of one element", 20'000, 40'000, hostile::ghcAttributes,
                    attributesRefused(PenalaraConverterService::kErrorPrefix)),
            atSizes("characters of a group name", 200'000, 400'000, hostile::ghcLongGroupName, QString(),
                [](const Json& school, int length) {
                    EXPECT_EQ(groupCount(school), 1u);
                    // The name must come through whole, with none of its 200,000 or 400,000
                    // characters cut.
                    EXPECT_EQ(fromUtf8(school["courses"].back()["studentGroups"][0]["name"].get<std::string>()),
                        QString(length, u'x'));
                })}));
}

TEST_F(HostileInputTest, Brevant)
{
    // A grid of 31 x 96 has 2,976 cells, so 20,000 professors ask for 59,520,000 cells and 40,000
    // for twice that.
    expectOutcomes(BrevantConverterService::converter(), QStringLiteral("input.hor"),
        joined({atSizes("attributes of one element", 20'000, 40'000, hostile::brevantAttributes,
                    attributesRefused(BrevantConverterService::kErrorPrefix)),
            // Refused by the cells they ask for, before any grid is built.
            atSizes("professors of 31 x 96", 20'000, 40'000, hostile::brevantProfessors,
                BrevantConverterService::kErrorPrefix + QStringLiteral("The file would make "))}));
}

TEST_F(HostileInputTest, Template)
{
    // Fixes the column that varies, which leaves a generator of the one-number shape atSizes
    // takes.
    const auto lessons = [](hostile::Varying varying) {
        return [varying](int count) { return hostile::templateLessons(count, varying); };
    };
    const auto sessions = [](const Json& school, int count) {
        EXPECT_EQ(school["sessions"].size(), std::size_t(count));
    };
    // Every sheet entry names the same part with one lesson of 2 hours, so 2 sessions are expected
    // however many entries there are. Of the cells sharing the long string one is in the courses
    // tab, so 20,000 cells make 19,999 lessons; a copy of its 100,000 characters for each cell
    // would come to 2,000,000,000 characters.
    expectOutcomes(ExcelTemplateConverterService::converter(), QStringLiteral("input.xlsx"),
        joined({atSizes("attributes of one cell", 20'000, 40'000, hostile::templateAttributes, attributesRefused()),
            // A cap keeps its own message.
            {{"a Lectures row past the last row a sheet may use", [] { return hostile::templateRowPastTheCap(); },
                QStringLiteral("The workbook uses cell A100001, beyond the 100000 rows")}},
            atSizes("sheets naming one part", 20'000, 40'000, hostile::templateSheets, QString(),
                [](const Json& school, int) { EXPECT_EQ(school["sessions"].size(), 2u); }),
            atSizes(
                "cells of one long shared string", 20'000, 40'000,
                [](int cells) { return hostile::templateSharedString(cells, 100'000); }, QString(),
                [](const Json& school, int cells) { EXPECT_EQ(school["sessions"].size(), std::size_t(cells - 1)); }),
            atSizes("subjects of one group", 20'000, 40'000, lessons(hostile::Varying::subject), QString(), sessions),
            atSizes("groups of one course", 20'000, 40'000, lessons(hostile::Varying::group), QString(),
                [](const Json& school, int count) { EXPECT_EQ(groupCount(school), std::size_t(count)); }),
            atSizes("teachers of one lecture", 20'000, 40'000, lessons(hostile::Varying::teacher), QString(),
                [](const Json& school, int count) {
                    // The rows agree in course, group and subject, so they must merge into one
                    // lecture that lists each row's teacher.
                    EXPECT_EQ(school["courses"][0]["studentGroups"][0]["groupLectures"][0]["professorIDs"].size(),
                        std::size_t(count));
                })}));
}

TEST_F(HostileInputTest, Additio)
{
    // The line of 2,000,000 semicolons splits into 2,000,001 empty fields and must add nothing to
    // the one group of the header.
    expectOutcomes(AdditioConverterService::converter(), QStringLiteral("input.csv"),
        atSizes("bytes of separators", 2'000'000, 4'000'000, hostile::additioSeparators, QString(),
            [](const Json& school, int) { EXPECT_EQ(groupCount(school), 1u); }));
}

TEST_F(HostileInputTest, Timetabler)
{
    // Holds for both inputs: a line of nothing but commas adds no lesson, and identical rows fold
    // into a single session.
    const auto oneSession = [](const Json& school, int) { EXPECT_EQ(school["sessions"].size(), 1u); };
    expectOutcomes(TimetablerConverterService::converter(), QStringLiteral("input.csv"),
        joined(
            {atSizes("bytes of separators", 2'000'000, 4'000'000, hostile::timetablerSeparators, QString(), oneSession),
                atSizes("identical lesson rows", 20'000, 40'000, hostile::timetablerIdenticalRows, QString(),
                    oneSession)}));
}

TEST_F(HostileInputTest, Untis)
{
    // The last argument hands over the folder instead of the file, so the converter has to find
    // GPU002.TXT in it by name.
    expectOutcomes(UntisGpuConverterService::converter(), QStringLiteral("GPU002.TXT"),
        atSizes("bytes of separators", 2'000'000, 4'000'000, hostile::untisSeparators, QString(),
            [](const Json& school, int) { EXPECT_EQ(school["sessions"].size(), 1u); }),
        true);
}

}  // namespace
}  // namespace kt
