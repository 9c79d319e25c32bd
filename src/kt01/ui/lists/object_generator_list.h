// The one list through which the user manages the school's objects of one kind: a searchable,
// sortable table of the objects of its generator (the school, or the course selected in the
// school tree) with add, edit and delete. Everything kind-specific comes from its
// EntityConfiguration. It follows the window's tree selection (a selection made before it existed
// arrives by replay) and the document's changes, and reports to the workspace's messages.
//
// Ownership: a child widget of its panel or view; the document and the window's bus outlive it.
#pragma once

#include <vector>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "kt01/messaging/message_bus.h"
#include "kt01/ui/lists/entity_configuration.h"
#include "kt01/utils/notifier.h"
#include "kt01/workspace/user_message.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace kt {

class EntityTableModel;

class ObjectGeneratorList : public QWidget {
    Q_OBJECT
public:
    enum class View { noGenerator, empty, table };

    ObjectGeneratorList(EntityConfiguration configuration, DataEnvironment& dataEnvironment, MessageBus& messageBus,
        QWidget* parent = nullptr);
    ~ObjectGeneratorList() override;

    // The operations of the header's and the rows' buttons; each completes once its dialogs
    // were answered and the model changed.
    QCoro::Task<> addObject();
    QCoro::Task<> editObject(KTObject& object);
    QCoro::Task<> deleteObject(KTObject& object);
    void clearSearch();
    // Sorts by the column of the id, ascending or not.
    void sortBy(const QString& columnId, bool ascending);

    View view() const { return m_view; }
    KTObject* generator() const { return m_generator; }
    const std::vector<KTObject*>& visibleObjects() const;
    EntityTableModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    QLineEdit* searchField() const { return m_search; }
    QPushButton* addButton() const { return m_addButton; }
    QLabel* emptyText() const { return m_emptyText; }
    QPushButton* emptyButton() const { return m_emptyButton; }
    QLabel* noGeneratorText() const { return m_noGeneratorText; }
    // The edit and delete buttons of a row; nullptr where the row has none.
    QPushButton* editButton(int row) const;
    QPushButton* deleteButton(int row) const;

private:
    void buildHeader(QWidget* page);
    QWidget* buildNoGeneratorView();
    QWidget* buildEmptyView();
    void onTreeSelection(const MessageBus::Message& message);
    void resolveInitialGenerator();
    // Rebuilds once control is back in the event loop: a change may arrive while a row's button
    // is still handling its click.
    void scheduleRebuild();
    void rebuild();
    std::vector<KTObject*> computeVisibleObjects() const;
    void showEmptyView();
    void fillActions();
    // Sizes the columns to their contents, then cuts the widest to the table's width.
    void sizeColumns();
    void fitColumns();
    void setBusy(bool busy);
    const ColumnConfig* sortColumn() const;
    // One of the kind's sentences in the current language; empty (or the value alone) when the
    // configuration has none.
    QString say(ListTexts::Text text) const;
    QString say(ListTexts::TextWith text, const QString& value) const;
    // Whether the generator's collection holds an object of that name (trimmed, case ignored).
    bool isNameTaken(const QString& name) const;
    // The messages of the running workspace; nothing without one.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showMessage(MessageType type, const QString& title, const QString& description) const;
    QCoro::Task<> storeNewObject(std::unique_ptr<KTObject> object);

    EntityConfiguration m_config;
    DataEnvironment& m_document;
    MessageBus& m_bus;
    MessageBus::SubscriptionToken m_busToken = 0;
    Subscription m_documentSubscription;
    KTObject* m_generator = nullptr;
    QString m_query;
    QString m_sortColumnId;
    bool m_ascending = true;
    bool m_busy = false;
    bool m_rebuildPending = false;
    View m_view = View::noGenerator;

    QStackedWidget* m_pages = nullptr;
    QWidget* m_listPage = nullptr;
    QStackedWidget* m_content = nullptr;
    QWidget* m_emptyView = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_addButton = nullptr;
    QTableView* m_table = nullptr;
    std::vector<int> m_contentWidths;  // each column's width for its contents, before fitting
    EntityTableModel* m_model = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyText = nullptr;
    QPushButton* m_emptyButton = nullptr;
    QLabel* m_noGeneratorText = nullptr;
};

}  // namespace kt
