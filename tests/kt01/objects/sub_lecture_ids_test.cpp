// Group sub-lectures carry ids of their own, so teachers and sessions can name each option.
#include <gtest/gtest.h>

#include "kt01/objects/sessions/multi_lecture_session.h"
#include "school_fixture.h"

using namespace kt;
using kt::test::SchoolTest;

namespace {

// Adds a lecture with two options, French at index 0 and German at index 1. The course takes
// ownership and hands back a pointer of a more general type; the downcast holds because the object
// was created as a CourseMultiLecture. The options are added after the lecture has joined the
// course, so groups that already exist must receive them at that point.
CourseMultiLecture* addLanguages(Course& course)
{
    auto* languages = static_cast<CourseMultiLecture*>(
        course.addLecture(std::make_unique<CourseMultiLecture>(QStringLiteral("Languages"))));
    languages->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("French")));
    languages->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("German")));
    return languages;
}

}  // namespace

TEST_F(SchoolTest, TwoNewSubLecturesGetDistinctIdsBesideTheGroupLectures)
{
    Course* course = addCourse(QStringLiteral("First"));
    addGroup(*course, QStringLiteral("1A"));
    CourseMultiLecture* languages = addLanguages(*course);
    // A group added after the options exist gets them from the start.
    StudentGroup* late = addGroup(*course, QStringLiteral("1B"));

    // Starts with the ids of all group lectures and grows with each option, so every new id is
    // checked against the lectures and against the options seen before it.
    QSet<qint64> ids;
    for (const GroupLecture* lecture : school->getGroupLectures())
        ids.insert(lecture->id);
    int subCount = 0;
    for (StudentGroup* group : course->studentGroups()) {
        auto* multi = dynamic_cast<GroupMultiLecture*>(groupLectureOf(*group, languages->id));
        ASSERT_NE(multi, nullptr) << group->name().toStdString();
        for (const GroupSubLecture* sub : multi->subLectures()) {
            EXPECT_GT(sub->id, 0);
            EXPECT_FALSE(ids.contains(sub->id)) << sub->id;
            ids.insert(sub->id);
            ++subCount;
        }
    }
    // Two groups with two options each make 4. The count also shows that the inner loop really ran
    // for both groups.
    EXPECT_EQ(subCount, 4);
    // Group lectures made later never take a sub-lecture's id.
    CourseLecture* art = addLecture(*course, QStringLiteral("Art"));
    // The set now holds the lecture and option ids handed out before Art was added, so Art's
    // lecture in 1B needs a number outside it.
    EXPECT_FALSE(ids.contains(groupLectureOf(*late, art->id)->id));
}

TEST_F(SchoolTest, SubLecturesReadWithIdZeroGetIdsAndTheirReferencesFollow)
{
    Professor* teacher = addProfessor(QStringLiteral("Ana"));
    Course* source = addCourse(QStringLiteral("Source"));
    addGroup(*source, QStringLiteral("1A"));
    CourseMultiLecture* languages = addLanguages(*source);
    Json json = source->toJson();
    // The file as an older version wrote it: every group sub-lecture has id 0.
    for (Json& group : json["studentGroups"]) {
        for (Json& lecture : group["groupLectures"]) {
            // A group holds lectures of other types too, and only the multi ones are edited here.
            if (lecture["type"] != "multi")
                continue;
            for (Json& sub : lecture["subLectures"])
                sub["id"] = 0;
            // Index 1 is German. Its teacher is named by id, written as text.
            lecture["subLectures"][1]["professorIDs"] = Json::array({QString::number(teacher->id).toStdString()});
        }
    }
    // A lecture that was never numbered has id 0, so adding it leaves "0" among the teacher's
    // lecture ids, the same reference an old file would carry.
    GroupSimpleLecture unnumbered(QStringLiteral("Old entry"));
    teacher->addLecture(unnumbered);
    ASSERT_TRUE(teacher->lectureIDs().contains(QStringLiteral("0")));
    // The copy joins the school that still holds the source, so it gets a name of its own and
    // gives up the source's id.
    json["name"] = "Copy";
    json["id"] = 0;
    Course* copy = school->addCourse(Course::fromJson(json));
    // Runs after the course has joined the school, because the references in the JSON point at
    // objects there, such as the teacher.
    copy->restoreChildReferences(json);

    // Looking up by the source's lecture id works because the copied course keeps the ids of its
    // course lectures.
    auto* multi = dynamic_cast<GroupMultiLecture*>(groupLectureOf(*copy->studentGroups().front(), languages->id));
    ASSERT_NE(multi, nullptr);
    const std::vector<GroupSubLecture*> options = multi->subLectures();
    ASSERT_EQ(options.size(), 2u);
    EXPECT_GT(options[0]->id, 0);
    EXPECT_GT(options[1]->id, 0);
    EXPECT_NE(options[0]->id, options[1]->id);
    EXPECT_EQ(options[1]->getCourseSubLecture()->name(), "German");
    // The teacher's reference must move from "0" to German's new id: the new one is present and
    // the old one is gone.
    EXPECT_TRUE(teacher->lectureIDs().contains(QString::number(options[1]->id)));
    EXPECT_FALSE(teacher->lectureIDs().contains(QStringLiteral("0")));
}
