// Turns a simple course lecture into a multi-lecture and back, rebuilding the group lecture of
// every student group that follows it. The lectures keep their ids; the new course lecture is
// owned by the course and the new group lectures by their groups, like any other.
//
// A conversion leaves the school consistent: the old group lectures leave with their sessions
// (their teachers forget them), the new ones get their sessions from the distribution, and
// groups that had no group lecture of the old one get one as for any new course lecture.
// Teachers and rooms are not carried over: a simple lecture's teacher has no sub-lecture to
// teach in the new multi-lecture, and the sub-lectures' teachers no single place in a simple one.
#pragma once

namespace kt {

class Course;
class CourseMultiLecture;
class CourseSimpleLecture;

class LectureConversionService {
public:
    // The new multi-lecture, or nullptr (with a warning, nothing changed) when the lecture is not
    // a regular lecture of that course or the course has no school.
    static CourseMultiLecture* convertToMultiLecture(CourseSimpleLecture& lecture, Course& course);
    // The new simple lecture, or nullptr as above. The course sub-lectures go with the old one.
    static CourseSimpleLecture* convertFromMultiLecture(CourseMultiLecture& lecture, Course& course);
};

}  // namespace kt
