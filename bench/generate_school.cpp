// Writes seeded generated schools as documents for the solver benchmark, one per size.
//
//   generate_school FOLDER [--seed N] [SESSIONS...]   (sizes default to 200 1000 3000)
//
// The files are named "generated-<sessions>.ktt".
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include "kt01/exceptions/kt_exceptions.h"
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

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: generate_school FOLDER [--seed N] [SESSIONS...]\n");
        return 2;
    }
    const QDir folder(arguments.takeFirst());
    unsigned seed = 1;
    std::vector<int> sizes;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--seed") && i + 1 < arguments.size())
            seed = arguments[++i].toUInt();
        else
            sizes.push_back(arguments[i].toInt());
    }
    if (sizes.empty())
        sizes = {200, 1000, 3000};
    kt::Console::setSink([](const QString&) {});
    int failures = 0;
    for (const int size : sizes) {
        const QString path = folder.filePath(QStringLiteral("generated-%1.ktt").arg(size));
        try {
            const kt::test::GeneratedSchool generated =
                kt::test::generateSchool(kt::test::SchoolShape::ofSessions(size, seed));
            writeSchoolDocument(*generated.school, path);
            std::printf("%s: %d sessions, %zu groups, %zu teachers\n", qPrintable(path), generated.sessions,
                generated.school->studentGroups().size(), generated.school->professors().size());
        } catch (const std::exception& error) {
            std::printf("%s: failed: %s\n", qPrintable(path), error.what());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
