// The school's bell-schedule editor: the list of its time collections (the first is the master,
// which cannot be deleted), adding a collection as a copy of the master, deleting, renaming,
// the all-days-equal switch, the start-time settings and, below, the grid editor of the selected
// collection. A warning that edits here unfix sessions and keep wishes at their times of day
// opens each time an editor is opened. Every edit changes the collections in place and then
// calls `onEdited`.
//
// Ownership: a widget of its parent (the school's time-collection panel); the collections belong
// to the school, which outlives the editor.
#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kt {

class AlertDialog;
class School;
class TimeCollection;
class TimeCollectionGridEditor;

class TimeCollectionEditor : public QWidget {
    Q_OBJECT
public:
    TimeCollectionEditor(School& school, std::function<void()> onEdited, QWidget* parent = nullptr);

    TimeCollection* selected() const { return m_selected; }
    void select(TimeCollection* collection);

    QComboBox* collectionBox() const { return m_collections; }
    QToolButton* addButton() const { return m_add; }
    QToolButton* deleteButton() const { return m_delete; }
    QLineEdit* nameField() const { return m_name; }
    QCheckBox* allDaysEqualBox() const { return m_allEqual; }
    QPushButton* settingsButton() const { return m_settings; }
    // The grid of the selected collection, or none.
    TimeCollectionGridEditor* gridEditor() const { return m_grid; }
    // The line under the grid that says what double-click, dragging and right-click do there.
    QLabel* gridHint() const { return m_gridHint; }
    // The warning of this opening while it is open.
    AlertDialog* warning() const;

    void addCollection();
    void deleteSelected();
    QCoro::Task<> openSettings();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void fillCollections();
    void edited();
    void showWarning();

    School& m_school;
    std::function<void()> m_onEdited;
    TimeCollection* m_selected = nullptr;
    bool m_warned = false;
    QComboBox* m_collections = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_delete = nullptr;
    QWidget* m_detailsRow = nullptr;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_allEqual = nullptr;
    QPushButton* m_settings = nullptr;
    QVBoxLayout* m_gridHolder = nullptr;
    QWidget* m_gridContent = nullptr;
    TimeCollectionGridEditor* m_grid = nullptr;
    QLabel* m_gridHint = nullptr;
    QPointer<AlertDialog> m_warning;
};

}  // namespace kt
