// Writes seeded generated schools as documents for the solver benchmark, one per size.
//
//   generate_school FOLDER [--seed N] [--fet] [--tight SPARE] [SESSIONS...]
//                                                           (sizes default to 200 1000 3000)
//
// The files are named "generated-<sessions>.ktt". --tight makes each school tight: every group's
// week holds its lectures and no spare period, and teachers are enough for every period with SPARE
// percent of full weeks to spare (where fet-cl starts to need seconds: 20 and below); those files
// are named "tight-<sessions>-<SPARE>.ktt". With --fet each school is also written as a .fet file of
// the same name with only the rules the FET importer maps exactly, for comparing with fet-cl; the
// file is imported back and fails the run unless it gives the document's numbers of sessions,
// teachers, groups and rooms.
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "fet_school_writer.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/fet/fet_converter_service.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/objects/school.h"
#include "kt01/utils/console.h"
#include "support/school_generator.h"

namespace {

// Writes the school as a document (.ktt) after checking that it opens; raises on failure.
void writeSchoolDocument(const kt::School& school, const QString& path)
{
    const kt::Json document = kt::xml_import::documentEnvelope(school.toJson(), QStringLiteral("generator"));
    kt::xml_import::writeCheckedDocument(kt::xml_import::serialize(document), path);
}

// Writes the school as a FET file beside the document and imports it back; raises when the
// import differs from the school in what both programs solve.
void writeFetFile(const kt::test::GeneratedSchool& generated, const QString& path)
{
    kt::bench::writeFetSchool(*generated.school, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw kt::FileSystemException(QStringLiteral("cannot read %1 back").arg(path), path);
    const kt::ImporterResult imported = kt::FetConverterService::prepare(file.readAll(), path).importResult;
    kt::School& school = *generated.school;
    // A synchronised block is one session to either program.
    if (kt::test::solverSessionsOf(school).size()
            != static_cast<std::size_t>(imported.count(u"placed") + imported.count(u"unplaced"))
        || school.professors().size() != static_cast<std::size_t>(imported.count(u"teachers"))
        || school.studentGroups().size() != static_cast<std::size_t>(imported.count(u"classes"))
        || school.rooms().size() != static_cast<std::size_t>(imported.count(u"rooms"))) {
        throw kt::StateError(QStringLiteral("%1 imports as %2 sessions, %3 teachers, %4 groups, %5 rooms")
                                 .arg(path)
                                 .arg(imported.count(u"placed") + imported.count(u"unplaced"))
                                 .arg(imported.count(u"teachers"))
                                 .arg(imported.count(u"classes"))
                                 .arg(imported.count(u"rooms")));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: generate_school FOLDER [--seed N] [--fet] [--tight SPARE] [SESSIONS...]\n");
        return 2;
    }
    const QDir folder(arguments.takeFirst());
    unsigned seed = 1;
    bool fet = false;
    // The teachers' spare share of a tight school in percent; -1: the school as it is.
    int tight = -1;
    std::vector<int> sizes;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--seed") && i + 1 < arguments.size())
            seed = arguments[++i].toUInt();
        else if (arguments[i] == QLatin1String("--fet"))
            fet = true;
        else if (arguments[i] == QLatin1String("--tight") && i + 1 < arguments.size())
            tight = arguments[++i].toInt();
        else
            sizes.push_back(arguments[i].toInt());
    }
    if (sizes.empty())
        sizes = {200, 1000, 3000};
    kt::Console::setSink([](const QString&) {});
    int failures = 0;
    for (const int size : sizes) {
        const QString name =
            tight < 0 ? QStringLiteral("generated-%1").arg(size) : QStringLiteral("tight-%1-%2").arg(size).arg(tight);
        const QString path = folder.filePath(name + QStringLiteral(".ktt"));
        try {
            const kt::test::GeneratedSchool generated =
                kt::test::generateSchool(tight < 0 ? kt::test::SchoolShape::ofSessions(size, seed)
                                                   : kt::test::SchoolShape::ofSessionsTight(size, tight, seed));
            writeSchoolDocument(*generated.school, path);
            if (fet)
                writeFetFile(generated, folder.filePath(name + QStringLiteral(".fet")));
            std::printf("%s: %d sessions, %zu groups, %zu teachers\n", qPrintable(path), generated.sessions,
                generated.school->studentGroups().size(), generated.school->professors().size());
        } catch (const std::exception& error) {
            std::printf("%s: failed: %s\n", qPrintable(path), error.what());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
