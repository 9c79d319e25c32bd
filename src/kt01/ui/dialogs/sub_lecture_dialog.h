// Adds a sub-lecture to a course multi-lecture or renames one. Sessions, duration and colour come
// from the parent. It builds or renames the sub-lecture only; the sub-lectures tab stores it
// (CourseMultiLecture::addSubLecture or updateSubLecture).
//
// Ownership: a heap dialog (see ObjectDialog); it holds a new sub-lecture until the caller takes
// it.
#pragma once

#include <memory>

#include "kt01/ui/dialogs/object_dialog.h"

class QLineEdit;

namespace kt {

class CourseMultiLecture;
class CourseSubLecture;

class SubLectureDialog : public ObjectDialog {
    Q_OBJECT
public:
    // Without a sub-lecture the dialog adds one.
    SubLectureDialog(
        CourseMultiLecture& parentLecture, CourseSubLecture* subLecture = nullptr, QWidget* parent = nullptr);
    ~SubLectureDialog() override;

    std::unique_ptr<CourseSubLecture> takeNewSubLecture();
    CourseSubLecture* editedSubLecture() const { return m_subLecture; }
    QLineEdit* nameField() const { return m_name; }

protected:
    QCoro::Task<bool> save() override;

private:
    CourseMultiLecture& m_parent;
    CourseSubLecture* m_subLecture;
    std::unique_ptr<CourseSubLecture> m_newSubLecture;
    QLineEdit* m_name = nullptr;
};

}  // namespace kt
