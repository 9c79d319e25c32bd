// The "groupings" tab of the school: the school-wide lists of seminar names and cycle names, each
// with add, rename and delete. The school refuses a name that another already has (ignoring case
// and surrounding blanks) and carries a rename or a deletion over to the teachers, lectures and
// courses that use the name. Every edit marks the document changed.
//
// Ownership: built by the panel factory for the document; the lists belong to the school.
#pragma once

#include <vector>

#include <QStringList>
#include <qcoro/qcorotask.h>

#include "kt01/ui/panels/base_panel.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kt {

class PanelFactory;

class SeminarsCyclesPanel : public BasePanel {
    Q_OBJECT
public:
    enum class Grouping { seminars, cycles };

    explicit SeminarsCyclesPanel(DataEnvironment& dataEnvironment, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    // One row per name shown, in list order.
    struct NameRow {
        Grouping grouping;
        QString name;
        QToolButton* rename;
        QToolButton* remove;
    };
    const std::vector<NameRow>& rows() const { return m_rows; }
    // The empty hints shown (none for a list that has names).
    QStringList emptyHints() const;

    QCoro::Task<> addName(Grouping grouping);
    QCoro::Task<> renameName(Grouping grouping, QString oldName);
    void deleteName(Grouping grouping, const QString& name);

private:
    struct Texts;
    void redraw();
    QWidget* section(Grouping grouping, QWidget* parent);
    QWidget* nameRow(Grouping grouping, const QString& name, QWidget* parent);
    const QStringList& namesOf(Grouping grouping) const;
    // Marks the document changed after an edit the school made, or says that it refused the
    // name; then redraws.
    void afterEdit(Grouping grouping, bool done);

    QVBoxLayout* m_holder = nullptr;
    QWidget* m_content = nullptr;
    std::vector<NameRow> m_rows;
    std::vector<QLabel*> m_emptyHints;
};

}  // namespace kt
