// The "sublectures" tab of a course multi-lecture: its sub-lectures filtered by name, with add,
// edit and delete through the sub-lecture dialog. The tab listens to the multi-lecture and
// redraws when it changes elsewhere; every add, edit and delete marks the document changed.
// CourseLectureSubLecturesPanel is what the panel factory places in the tab container.
//
// Ownership: the panel owns its tab (a child widget); the multi-lecture belongs to its course.
#pragma once

#include <qcoro/qcorotask.h>

#include <QWidget>

#include "kt01/ui/panels/base_panel.h"
#include "kt01/utils/notifier.h"

class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace kt {

class CourseMultiLecture;
class CourseSubLecture;
class DataEnvironment;
class PanelFactory;

class CourseLectureSubLecturesTab : public QWidget {
    Q_OBJECT
public:
    CourseLectureSubLecturesTab(
        DataEnvironment& dataEnvironment, CourseMultiLecture& multiLecture, QWidget* parent = nullptr);
    ~CourseLectureSubLecturesTab() override;

    // Follows another multi-lecture (a different object of a different id).
    void setMultiLecture(CourseMultiLecture& multiLecture);

    QLineEdit* searchField() const { return m_search; }
    QPushButton* addButton() const { return m_add; }
    bool isBusy() const { return m_busy; }
    // The names of the rows shown, in order; empty while busy or in the empty state.
    QStringList shownNames() const;
    bool showsEmptyState() const;
    // The sub-lectures whose name holds the query, ignoring case, in stored order.
    std::vector<CourseSubLecture*> filteredSubLectures() const;

    QCoro::Task<> addSubLecture();
    QCoro::Task<> editSubLecture(CourseSubLecture* subLecture);
    QCoro::Task<> deleteSubLecture(CourseSubLecture* subLecture);

private:
    void listen();
    void redraw();
    QWidget* makeRow(CourseSubLecture& subLecture, QWidget* parent);
    QWidget* makeEmptyState(QWidget* parent) const;
    void setBusy(bool busy);

    DataEnvironment& m_dataEnvironment;
    CourseMultiLecture* m_multiLecture;
    Subscription m_subscription;
    QString m_query;
    bool m_busy = false;

    QLineEdit* m_search = nullptr;
    QPushButton* m_add = nullptr;
    QVBoxLayout* m_bodyHolder = nullptr;
    QWidget* m_body = nullptr;
    QStringList m_shownNames;
};

class CourseLectureSubLecturesPanel : public BasePanel {
    Q_OBJECT
public:
    CourseLectureSubLecturesPanel(
        DataEnvironment& dataEnvironment, CourseMultiLecture& multiLecture, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    CourseLectureSubLecturesTab* tab() const { return m_tab; }

private:
    CourseLectureSubLecturesTab* m_tab = nullptr;
};

}  // namespace kt
