// Converts every real timetable of Debian's fet-data examples and checks that nothing is lost:
// each activity becomes sessions (of lectures, or of its teachers' meeting when it has no
// students) or is named in a warning, and the counts match the file.
#include <algorithm>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/fet/fet_converter_service.h"
#include "kt01/import_export/fet/fet_xml_parser.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/objects/document_validator.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session.h"
#include "support/console_capture.h"

namespace kt {
namespace {

const QString kExamples = QStringLiteral("/usr/share/doc/fet-data/examples");

// The activities of the file's first activity list, counted as text without any XML reader:
// the examples write every activity as a bare "<Activity>" tag.
int countActivityElements(const QString& text)
{
    const qsizetype begin = text.indexOf(QStringLiteral("<Activities_List>"));
    if (begin < 0)
        return 0;
    const qsizetype end = text.indexOf(QStringLiteral("</Activities_List>"), begin);
    return static_cast<int>(QStringView(text).mid(begin, end < 0 ? -1 : end - begin).count(u"<Activity>"));
}

// The smallest student sets a student-set name reaches: a subgroup itself, a group its subgroups
// (itself when it has none) in every year that lists it, a year those of its groups (itself when
// it has none).
QHash<QString, QSet<QString>> unitsReached(const FetData& data)
{
    QHash<QString, QSet<QString>> reach;
    for (const FetYear& year : data.years) {
        QSet<QString> yearUnits;
        if (year.groups.isEmpty())
            yearUnits.insert(year.name);
        for (const FetGroup& group : year.groups) {
            const QSet<QString> groupUnits = group.subgroups.isEmpty()
                ? QSet<QString>{group.name}
                : QSet<QString>(group.subgroups.begin(), group.subgroups.end());
            reach[group.name].unite(groupUnits);
            for (const QString& subgroup : group.subgroups)
                reach[subgroup].insert(subgroup);
            yearUnits.unite(groupUnits);
        }
        reach[year.name] = yearUnits;
    }
    return reach;
}

// The activity count a warning with the prefix gives ("...: 3 activities, ids ..."), 0 without one.
int countInWarning(const QStringList& warnings, const QString& prefix)
{
    for (const QString& warning : warnings) {
        if (warning.startsWith(prefix))
            return warning.mid(prefix.size()).section(u' ', 0, 0).toInt();
    }
    return 0;
}

struct Expected {
    int sessions = 0;  // one per activity that is imported
    int groupSessions = 0;  // one per group of each such activity
    int blocks = 0;  // activities of several groups
    int inactive = 0;
    int withoutSubject = 0;
    int badDuration = 0;
    int meetingSessions = 0;  // one per activity without students but with a known teacher
    int withoutAnyone = 0;
    int withoutGroup = 0;
};

bool namesAStudentSet(const FetActivity& activity)
{
    return std::any_of(
        activity.students.begin(), activity.students.end(), [](const QString& name) { return !name.isEmpty(); });
}

// A whole number of hours that fits in the file's day.
bool fitsADay(const FetActivity& activity, const FetData& data)
{
    const qint64 hours = std::max<qint64>(1, data.hours.size());
    return activity.duration && *activity.duration >= 1 && *activity.duration <= hours;
}

Expected expectedFrom(const FetData& data)
{
    const QHash<QString, QSet<QString>> reach = unitsReached(data);
    Expected expected;
    for (const FetActivity& activity : data.activities) {
        if (!activity.active) {
            ++expected.inactive;
            continue;
        }
        if (activity.subject.isEmpty()) {
            ++expected.withoutSubject;
            continue;
        }
        if (!fitsADay(activity, data)) {
            ++expected.badDuration;
            continue;
        }
        if (!namesAStudentSet(activity)) {
            const bool knownTeacher = std::any_of(activity.teachers.begin(), activity.teachers.end(),
                [&](const QString& teacher) { return data.teachers.contains(teacher); });
            ++(knownTeacher ? expected.meetingSessions : expected.withoutAnyone);
            continue;
        }
        QSet<QString> units;
        for (const QString& students : activity.students)
            units.unite(reach.value(students));
        if (units.isEmpty()) {
            ++expected.withoutGroup;
            continue;
        }
        ++expected.sessions;
        expected.groupSessions += static_cast<int>(units.size());
        expected.blocks += units.size() > 1 ? 1 : 0;
    }
    return expected;
}

// Whether the session belongs to the lecture: its own, or a block with a child of the lecture.
bool belongsTo(const Session& session, const GroupLecture& lecture)
{
    const auto* block = dynamic_cast<const MultiSession*>(&session);
    if (!block)
        return session.getParentLecture() == &lecture;
    const std::vector<Session*> children = block->getChildSessions(MultiSession::kEveryWeek);
    return std::any_of(children.begin(), children.end(), [&](const Session* child) {
        return child->getParentLecture() == &lecture && child->getMultiSession() == block;
    });
}

// The written file opened as the application opens a document keeps the years, classes and
// every imported session with its lecture, a block once with its children in their lectures.
void checkReadBack(const QString& output, const Expected& expected, int groups, int years)
{
    const Json envelope = DocumentValidator::parseDocument(xml_import::readInputFile(output));
    const std::unique_ptr<School> school = School::fromJson(envelope["school"]);
    EXPECT_EQ(school->courses().size(), static_cast<std::size_t>(years));
    EXPECT_EQ(school->studentGroups().size(), static_cast<std::size_t>(groups));
    QSet<qint64> lectiveSessions;
    int listed = 0;
    for (const GroupLecture* lecture : school->getGroupLectures()) {
        if (!lecture->isLective())
            continue;
        for (const Session* session : lecture->sessions()) {
            EXPECT_TRUE(belongsTo(*session, *lecture)) << "session " << session->id;
            lectiveSessions.insert(session->id);
            ++listed;
        }
    }
    EXPECT_EQ(lectiveSessions.size(), expected.sessions);
    EXPECT_EQ(listed, expected.groupSessions);
    std::size_t meetingSessions = 0;
    for (const Meeting* meeting : school->meetings()) {
        EXPECT_FALSE(meeting->participants().empty()) << meeting->name().toStdString();
        meetingSessions += meeting->getSessions().size();
    }
    EXPECT_EQ(meetingSessions, static_cast<std::size_t>(expected.meetingSessions));
}

void checkFile(const QString& path, const QString& output)
{
    SCOPED_TRACE(path.toStdString());
    FetData data;
    PreparedConversion prepared = FetConverterService::prepare(xml_import::readInputFile(path), path, &data);
    import_conversion::finish(std::move(prepared.document), output);
    const ImporterResult& imported = prepared.importResult;
    const QString text = text_import::decodeUtf8Lenient(xml_import::readInputFile(path));
    ASSERT_EQ(data.activities.size(), countActivityElements(text)) << "activities dropped while reading";

    const Expected expected = expectedFrom(data);
    EXPECT_EQ(imported.count(u"placed") + imported.count(u"unplaced"), expected.sessions + expected.meetingSessions);
    const QStringList& warnings = imported.warnings;
    EXPECT_EQ(countInWarning(warnings, QStringLiteral("Inactive activities were not imported: ")), expected.inactive);
    EXPECT_EQ(countInWarning(warnings, QStringLiteral("Activities without a subject were not imported: ")),
        expected.withoutSubject);
    EXPECT_EQ(countInWarning(warnings,
                  QStringLiteral("Activities whose duration is not a whole number of hours from 1 to %1 were not "
                                 "imported: ")
                      .arg(std::max<qsizetype>(1, data.hours.size()))),
        expected.badDuration);
    EXPECT_EQ(countInWarning(
                  warnings, QStringLiteral("Some activities referenced an unknown student set and were skipped: ")),
        expected.withoutGroup);
    EXPECT_EQ(countInWarning(warnings,
                  QStringLiteral("Activities without a student set were imported as meetings of their teachers: ")),
        expected.meetingSessions);
    EXPECT_EQ(countInWarning(warnings,
                  QStringLiteral("Activities with neither a student set nor a known teacher were not imported: ")),
        expected.withoutAnyone);

    // The document holds what the counts say (the converter tests show that the file holds
    // exactly the result's school).
    ASSERT_TRUE(QFileInfo::exists(output));
    const Json& school = imported.school;
    int groups = 0;
    int lectures = 0;
    int optional = 0;
    std::size_t listedSessions = 0;
    for (const Json& course : school["courses"]) {
        for (const Json& lecture : course["courseLectures"]) {
            ++lectures;
            optional += lecture["optional"].get<bool>() ? 1 : 0;
        }
        for (const Json& group : course["studentGroups"]) {
            ++groups;
            for (const Json& lecture : group["groupLectures"])
                listedSessions += lecture["sessionIDs"].size();
        }
    }
    QSet<QString> yearNames;
    for (const FetYear& year : data.years)
        yearNames.insert(year.name);
    EXPECT_EQ(school["sessions"].size(),
        static_cast<std::size_t>(expected.groupSessions + expected.blocks + expected.meetingSessions));
    EXPECT_EQ(listedSessions, static_cast<std::size_t>(expected.groupSessions));
    // A name listed twice is one teacher or room.
    const qsizetype teachers = QSet<QString>(data.teachers.begin(), data.teachers.end()).size();
    QSet<QString> roomNames;
    for (const FetRoom& room : data.rooms)
        roomNames.insert(room.name);
    EXPECT_EQ(imported.count(u"teachers"), teachers);
    EXPECT_EQ(school["professors"].size(), static_cast<std::size_t>(teachers));
    EXPECT_EQ(imported.count(u"rooms"), roomNames.size());
    EXPECT_EQ(school["rooms"].size(), static_cast<std::size_t>(roomNames.size()));
    EXPECT_EQ(imported.count(u"years"), yearNames.size());
    EXPECT_EQ(school["courses"].size(), static_cast<std::size_t>(yearNames.size()));
    EXPECT_EQ(imported.count(u"classes"), groups);
    EXPECT_EQ(imported.count(u"lectures"), lectures);
    EXPECT_EQ(imported.count(u"optional"), optional);
    checkReadBack(output, expected, groups, static_cast<int>(yearNames.size()));
}

// The corpus is dealt into shards that ctest runs side by side (alone it took minutes, a third
// of the suite). The files go out largest first, in turn, so the shards get about equal work.
constexpr int kShards = 8;

QStringList examplesOfShard(const QFileInfoList& examples, int shard)
{
    QFileInfoList bySize = examples;
    std::sort(bySize.begin(), bySize.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.size() != b.size() ? a.size() > b.size() : a.filePath() < b.filePath();
    });
    QStringList files;
    for (qsizetype i = shard; i < bySize.size(); i += kShards)
        files.append(bySize[i].filePath());
    return files;
}

class FetCorpusTest : public ::testing::TestWithParam<int> { };

TEST_P(FetCorpusTest, EveryExampleConvertsWithoutLosingAnActivity)
{
    if (!QFileInfo(kExamples).isDir())
        GTEST_SKIP() << "The fet-data examples are not installed (" << kExamples.toStdString()
                     << "); scripts/install-deps.sh installs them.";
    QFileInfoList examples;
    QStringList compressed;
    QDirIterator it(kExamples, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QStringLiteral(".fet")))
            examples.append(it.fileInfo());
        else if (path.endsWith(QStringLiteral(".fet.gz")))
            compressed.append(path);
    }
    ASSERT_GE(examples.size(), kShards) << "too few .fet files under " << kExamples.toStdString();
    // Compressed examples would need unpacking first; Debian ships them uncompressed.
    EXPECT_TRUE(compressed.isEmpty()) << compressed.size() << " compressed examples were not read";

    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("converted.ktt"));
    test::ConsoleCapture console;
    QElapsedTimer timer;
    timer.start();
    const QStringList files = examplesOfShard(examples, GetParam());
    for (const QString& path : files)
        checkFile(path, output);
    std::cout << "[          ] converted " << files.size() << " examples in " << timer.elapsed() << " ms\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, FetCorpusTest, ::testing::Range(0, kShards));

}  // namespace
}  // namespace kt
