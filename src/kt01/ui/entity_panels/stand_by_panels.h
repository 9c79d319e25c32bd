// The four tabs of a stand-by duty: candidates, time slots, the assigned professor and the
// timetable. The panel factory gives them the document only, not the duty, so they read the
// school's professors and nothing of the duty itself; a choice made in them lives only in the
// panel, which says so. Four small panels sharing one file, as they share their frame.
//
// Ownership: built by the panel factory; the professors belong to the school.
#pragma once

#include <optional>

#include <QSet>
#include <QString>

#include "kt01/ui/panels/base_panel.h"

class QLabel;
class QVBoxLayout;

namespace kt {

class PanelFactory;
class Professor;

// The frame every stand-by panel draws in: a header with a title and a muted line, and a
// content area that is built afresh on each redraw.
class StandByPanelBase : public BasePanel {
    Q_OBJECT
public:
    QString subtitleText() const;

protected:
    StandByPanelBase(DataEnvironment& dataEnvironment, const QString& title, bool notStoredNote, QWidget* parent);
    // Builds the header's line and the content for the current state.
    void redraw();
    virtual QString subtitle() const = 0;
    virtual QWidget* buildContent() = 0;
    QWidget* header() const { return m_header; }

private:
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_header = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_content = nullptr;
};

class StandByCandidateSelectPanel : public StandByPanelBase {
    Q_OBJECT
public:
    explicit StandByCandidateSelectPanel(DataEnvironment& dataEnvironment, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    // Adds or removes the professor (id as decimal text) and redraws.
    void setCandidate(const QString& professorId, bool selected);
    const QSet<QString>& selectedCandidates() const { return m_selected; }

private:
    QString subtitle() const override;
    QWidget* buildContent() override;

    QSet<QString> m_selected;
};

class StandByTimeSlotAssignPanel : public StandByPanelBase {
    Q_OBJECT
public:
    explicit StandByTimeSlotAssignPanel(DataEnvironment& dataEnvironment, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

private:
    QString subtitle() const override;
    QWidget* buildContent() override;
};

class StandByProfessorAssignPanel : public StandByPanelBase {
    Q_OBJECT
public:
    explicit StandByProfessorAssignPanel(DataEnvironment& dataEnvironment, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    // Makes the professor (id as decimal text) the assigned one and redraws.
    void assign(const QString& professorId);
    // The school's professor with the assigned id, or none.
    Professor* assignedProfessor() const;

private:
    QString subtitle() const override;
    QWidget* buildContent() override;

    std::optional<QString> m_assignedId;
};

class StandByTimeTablePanel : public StandByPanelBase {
    Q_OBJECT
public:
    explicit StandByTimeTablePanel(DataEnvironment& dataEnvironment, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

private:
    QString subtitle() const override { return {}; }
    QWidget* buildContent() override;
};

}  // namespace kt
