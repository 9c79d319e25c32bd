// Checks a timetable fet-cl wrote for a FET file against the file's own rules, with the check the
// solver benchmark applies to ours (fet_rules.h): on a timetable fet-cl completed it must find
// nothing broken, which shows that the check reads the rules as fet-cl does. Prints the counts by
// kind and the findings.
//
//   fet_rules_check FILE.fet ACTIVITIES.xml     (fet-cl's timetables/<name>/<name>_activities.xml)
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include <QFile>
#include <QStringList>

#include "fet_rules.h"

namespace {

QByteArray readAll(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("cannot read ") + path);
    return file.readAll();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fet_rules_check FILE.fet ACTIVITIES.xml\n");
        return 2;
    }
    try {
        const kt::bench::FetRules rules = kt::bench::FetRules::read(readAll(argv[1]));
        const kt::bench::FetRulesReport report = rules.check(rules.readTimetable(readAll(argv[2])));
        for (const kt::bench::FetRuleCount& count : report.kinds) {
            if (count.checked == 0)
                continue;
            std::printf("%s: %d checked, %d broken, %d not judged\n", qPrintable(count.kind), count.checked,
                count.broken, count.unjudged);
            for (const QString& finding : count.findings)
                std::printf("  %s\n", qPrintable(finding));
        }
        QStringList unchecked;
        for (const auto& [kind, rulesOfKind] : report.unchecked)
            unchecked.append(QStringLiteral("%1 (%2)").arg(kind).arg(rulesOfKind));
        std::printf("not checked: %s; %d wishes\nbroken: %d\n",
            unchecked.isEmpty() ? "none" : qPrintable(unchecked.join(QStringLiteral(", "))), report.wishes,
            report.broken());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fet_rules_check: %s\n", error.what());
        return 1;
    }
    return 0;
}
