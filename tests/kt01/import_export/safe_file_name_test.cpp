#include "kt01/import_export/safe_file_name.h"

#include <gtest/gtest.h>

namespace kt::test {
namespace {

struct NameCase {
    QString name;
    bool safe;
};

// Names from users and foreign files become one folder or file name under a chosen folder: any
// that could climb out of it, reach another folder or hide a control character must be refused.
TEST(SafePathComponent, AcceptsOnlyOneHarmlessComponent)
{
    const std::vector<NameCase> cases{
        {QStringLiteral("Timetable"), true},
        {QStringLiteral("Plan 2026-27 (draft)"), true},
        {QStringLiteral("École Fénelon"), true},
        {QStringLiteral("..."), true},
        {QStringLiteral("..hidden"), true},
        {QStringLiteral("a"), true},
        {QString(255, QLatin1Char('x')), true},
        {QString(), false},
        {QString(256, QLatin1Char('x')), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../etc"), false},
        {QStringLiteral("plans/2026"), false},
        {QStringLiteral("/"), false},
        {QStringLiteral("..\\Windows"), false},
        {QStringLiteral("a\nb"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("del\x7f"), false},
        {QStringLiteral("nul") + QChar(u'\0') + QStringLiteral("x"), false},
        {QStringLiteral("Room_\u202Egnp.exe"), false},
        {QStringLiteral("\u2067x\u2069"), false},
        {QStringLiteral("mark\u200F"), false},
        {QStringLiteral("\u0635\u0641 7"), true},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(isSafePathComponent(c.name), c.safe) << c.name.toStdString();
}

}  // namespace
}  // namespace kt::test
