/*
 * Lets the user search solver results by date, choose a school and open one result as a document.
 * The handlers change the members and then call refresh(), which writes the whole state into the
 * widgets, so the widgets hold no state of their own that counts. search() fills the items and the
 * school names, visibleEntries() narrows them to the chosen school, and loadFile() downloads an
 * entry, writes it to a file and has the workspace open it. Both coroutines can outlive the dialog
 * and check for that after their awaits.
 */
#include "kt01/ui/cloud/aws_import_dialog.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "kt01/environment/cloud_import_file.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/cloud/cloud_import_workspace.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/clock.h"
#include "kt01/utils/detached_task.h"
#include "kt01/utils/timestamp.h"

namespace kt {

namespace {

constexpr int kMinWidth = 500;
constexpr int kMaxWidth = 620;
constexpr int kMaxHeight = 640;
constexpr int kPadding = 24;

QDate today()
{
    // Converted to local time before the date is taken: 23:30 UTC on 3 May is already 4 May at
    // UTC+2.
    return Clock::current().now().toDateTime().toLocalTime().date();
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::of(parent).roles.divider.name()));
    return line;
}

std::optional<QDate> pickDateModal(QWidget* parent, QDate initial, QDate first, QDate last)
{
    // Lives on the stack and owns its children, so the calendar can still be read after exec()
    // returns and goes away with the dialog.
    QDialog dialog(parent);
    auto* column = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double click or Enter on a day confirms it without the OK button.
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

}  // namespace

// The range starts out as the last seven days up to today: opened on 15 May, it runs from 8 May.
// The date picker is held as a callable, with the modal calendar as its default.
AwsImportDialog::AwsImportDialog(
    QString token, ServiceEndpoint endpoint, CloudImportWorkspace& workspace, QWidget* parent)
    : QDialog(parent)
    , m_token(std::move(token))
    , m_endpoint(std::move(endpoint))
    , m_workspace(workspace)
    , m_datePicker(pickDateModal)
    , m_fromDate(today().addDays(-7))
    , m_toDate(today())
{
    setWindowTitle(appStrings()->awsImportDialogImportFromAws());
    setModal(true);
    setMinimumWidth(kMinWidth);
    setMaximumSize(kMaxWidth, kMaxHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addSpacing(16);
    column->addWidget(divider(this));
    column->addSpacing(16);
    column->addWidget(buildDateRow());
    column->addWidget(buildErrorBanner());
    column->addWidget(buildResults(), 1);
    column->addStretch(0);
    // Comes last because it writes to widgets that all the build methods above create.
    refresh();
}

AwsImportDialog::~AwsImportDialog() = default;

QString AwsImportDialog::displayDate(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString AwsImportDialog::displayDateTime(const QString& iso)
{
    const std::optional<Timestamp> time = Timestamp::parseIso(iso);
    // Text that does not parse is shown as it came, so the row still tells something. At UTC+2,
    // 2024-05-03T22:15:00Z becomes 04/05/2024 and 00:15, with two spaces between.
    if (!time)
        return iso;
    const QDateTime local = time->toDateTime().toLocalTime();
    return displayDate(local.date()) + QStringLiteral("  ") + local.time().toString(QStringLiteral("HH:mm"));
}

QWidget* AwsImportDialog::buildHeader()
{
    const AppTheme& theme = AppTheme::of(this);
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new IconLabel(QStringLiteral("cloud_download"), 28, theme.roles.primary, row));
    layout->addSpacing(12);
    auto* title = new QLabel(appStrings()->awsImportDialogImportFromAws(), row);
    title->setFont(TextStyles::sized(22));
    layout->addWidget(title);
    layout->addStretch(1);
    auto* close = new QToolButton(row);
    close->setIcon(Icons::icon(QStringLiteral("close"), 20, theme.roles.onSurfaceVariant));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    layout->addWidget(close);
    return row;
}

QWidget* AwsImportDialog::buildDateRow()
{
    const auto strings = appStrings();
    const AppTheme& theme = AppTheme::of(this);
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Takes the pointer by reference, so that each call fills in the member which refresh() and
    // the event filter use later.
    const auto field = [&](const QString& label, QLineEdit*& edit) {
        auto* box = new QWidget(row);
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(2);
        auto* caption = new QLabel(label, box);
        caption->setFont(TextStyles::bodySmall());
        boxColumn->addWidget(caption);
        edit = new QLineEdit(box);
        // Typing is shut out, so a date can come from the picker alone and stays within its
        // limits.
        edit->setReadOnly(true);
        edit->addAction(Icons::icon(QStringLiteral("calendar_today"), 18, theme.roles.onSurfaceVariant),
            QLineEdit::TrailingPosition);
        edit->installEventFilter(this);
        boxColumn->addWidget(edit);
        layout->addWidget(box, 1);
    };
    field(strings->awsImportDialogFrom(), m_fromField);
    field(strings->awsImportDialogTo(), m_toField);
    for (QLineEdit* edit : {m_fromField, m_toField}) {
        // The calendar icon is a small button of its own inside the field. A click on it does not
        // pass through the filter set on the field, so its action is connected separately.
        connect(edit->actions().constFirst(), &QAction::triggered, this,
            [this, edit] { edit == m_fromField ? pickFromDate() : pickToDate(); });
    }
    m_searchButton = new QPushButton(strings->search(), row);
    styleFilledButton(m_searchButton, theme);
    connect(m_searchButton, &QPushButton::clicked, this,
        [this] { runDetached(search(), QStringLiteral("AwsImportDialog.search")); });
    // Aligned to the bottom to stand level with the fields rather than with their captions.
    layout->addWidget(m_searchButton, 0, Qt::AlignBottom);
    return row;
}

QWidget* AwsImportDialog::buildErrorBanner()
{
    const AppTheme& theme = AppTheme::of(this);
    auto* holder = new QWidget(this);
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 12, 0, 0);
    // The outer holder is the one that is hidden, so the 12-pixel gap above the banner disappears
    // with it.
    m_errorBanner = holder;
    auto* banner = new QFrame(holder);
    // The theme names no error container; a light tint of the error colour stands for it.
    const QColor container = lerpColor(theme.roles.error, theme.roles.surface, 0.85);
    banner->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 8px; }").arg(container.name()));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    row->addWidget(new IconLabel(QStringLiteral("error_outline"), 20, theme.roles.error, banner));
    m_errorText = new QLabel(banner);
    m_errorText->setWordWrap(true);
    m_errorText->setStyleSheet(QStringLiteral("color: %1;").arg(theme.roles.error.darker(140).name()));
    row->addWidget(m_errorText, 1);
    holderColumn->addWidget(banner);
    return holder;
}

QWidget* AwsImportDialog::buildResults()
{
    const auto strings = appStrings();
    m_results = new QWidget(this);
    auto* column = new QVBoxLayout(m_results);
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(0);
    column->addWidget(divider(m_results));
    column->addSpacing(12);
    // The notice and the school block below share this container; refresh() shows one or the other
    // once a search has succeeded.
    m_noResults = new QLabel(strings->awsImportDialogNoResults(), m_results);
    m_noResults->setAlignment(Qt::AlignCenter);
    m_noResults->setContentsMargins(0, 16, 0, 16);
    column->addWidget(m_noResults);

    m_schoolBlock = new QWidget(m_results);
    auto* block = new QVBoxLayout(m_schoolBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(0);
    auto* schoolLabel = new QLabel(strings->school(), m_schoolBlock);
    schoolLabel->setFont(TextStyles::bodySmall());
    block->addWidget(schoolLabel);
    m_schoolBox = new QComboBox(m_schoolBlock);
    m_schoolBox->setPlaceholderText(strings->awsImportDialogSelectSchool());
    // activated() is emitted for a choice by the user, not for changes made in code, so refresh()
    // can empty and refill the box without calling selectSchool() again.
    connect(
        m_schoolBox, &QComboBox::activated, this, [this](int index) { selectSchool(m_schoolBox->itemText(index)); });
    block->addWidget(m_schoolBox);
    block->addSpacing(14);
    m_count = new QLabel(m_schoolBlock);
    m_count->setFont(TextStyles::bodySmall());
    block->addWidget(m_count);
    block->addSpacing(6);
    auto* scroll = new QScrollArea(m_schoolBlock);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* listHost = new QWidget(scroll);
    // The rows go into this layout, and rebuildEntries() finds their parent widget through it.
    m_entryList = new QVBoxLayout(listHost);
    m_entryList->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(listHost);
    block->addWidget(scroll, 1);
    column->addWidget(m_schoolBlock, 1);
    return m_results;
}

bool AwsImportDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_fromField || watched == m_toField)) {
        watched == m_fromField ? pickFromDate() : pickToDate();
        // Consumes the release, since the picker has already run by now.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AwsImportDialog::pickFromDate()
{
    const QDate first(2020, 1, 1);
    // Offers 1 January 2020 up to tomorrow. The call blocks until the picker closes; a cancelled
    // one leaves the range and the results as they were.
    const std::optional<QDate> picked = m_datePicker(this, m_fromDate, first, today().addDays(1));
    if (!picked)
        return;
    m_fromDate = *picked;
    // Keeps the range in order by moving the other end along: with 8 to 15 May, choosing 20 May as
    // the start makes it 20 to 20 May.
    if (m_fromDate > m_toDate)
        m_toDate = m_fromDate;
    // The results belong to the earlier range, so they go and the user has to search again.
    clearResults();
    setError(std::nullopt);
    refresh();
}

void AwsImportDialog::pickToDate()
{
    const QDate first(2020, 1, 1);
    const std::optional<QDate> picked = m_datePicker(this, m_toDate, first, today().addDays(1));
    if (!picked)
        return;
    m_toDate = *picked;
    // The mirror case: with 8 to 15 May, choosing 3 May as the end makes it 3 to 3 May.
    if (m_toDate < m_fromDate)
        m_fromDate = m_toDate;
    clearResults();
    setError(std::nullopt);
    refresh();
}

void AwsImportDialog::clearResults()
{
    // Tells a search not yet made from one that found nothing; refresh() shows the "no results"
    // notice just for the latter.
    m_searched = false;
    m_items.clear();
    m_schoolNames.clear();
    m_selectedSchool.reset();
}

void AwsImportDialog::setError(std::optional<QString> error)
{
    // Changes the member alone; the banner follows at the next refresh().
    m_error = std::move(error);
}

SolverResultsBrowser AwsImportDialog::browser() const
{
    return SolverResultsBrowser(m_endpoint, m_token);
}

QCoro::Task<> AwsImportDialog::search()
{
    // The button is disabled during a search, but this also stops a call that arrives some other
    // way.
    if (m_loading)
        co_return;
    m_loading = true;
    setError(std::nullopt);
    clearResults();
    refresh();
    QPointer<AwsImportDialog> self(this);
    // The temporary browser lives until the end of this full expression, and so through the whole
    // await.
    const SolverResultsPage page = co_await browser().list(m_fromDate, m_toDate);
    // The dialog was destroyed while waiting, so no member may be touched any more.
    if (!self)
        co_return;
    m_loading = false;
    // m_searched stays false after an error, so the banner appears without a result area beneath
    // it.
    if (page.error) {
        setError(page.error);
    } else {
        m_items = page.items;
        for (const SolverResultEntry& item : m_items) {
            // Collects each name once and leaves out blank ones: B, A, blank, B ends as A, B after
            // the sort.
            if (!item.schoolName.isEmpty() && !m_schoolNames.contains(item.schoolName))
                m_schoolNames << item.schoolName;
        }
        m_schoolNames.sort();
        m_searched = true;
        // With a single school there is nothing to choose, so its files are listed at once.
        if (m_schoolNames.size() == 1)
            m_selectedSchool = m_schoolNames.constFirst();
    }
    refresh();
}

void AwsImportDialog::selectSchool(const QString& name)
{
    // Keeps the selection within the known names, on which the index lookup in refresh() relies.
    if (!m_schoolNames.contains(name))
        return;
    m_selectedSchool = name;
    refresh();
}

std::vector<SolverResultEntry> AwsImportDialog::visibleEntries() const
{
    std::vector<SolverResultEntry> entries;
    // Without a chosen school the list stays empty, even though the search found items.
    if (!m_selectedSchool)
        return entries;
    for (const SolverResultEntry& item : m_items) {
        if (item.schoolName == *m_selectedSchool)
            entries.push_back(item);
    }
    return entries;
}

// The entry is taken by value because the refresh() below deletes the row, and with it the button
// whose handler holds the caller's copy.
QCoro::Task<> AwsImportDialog::loadFile(SolverResultEntry entry)
{
    // One load at a time. The id also tells rebuildEntries() which row to mark as loading.
    if (m_loadingId)
        co_return;
    m_loadingId = entry.id;
    setError(std::nullopt);
    refresh();
    QPointer<AwsImportDialog> self(this);
    // A local reference, so that the workspace can still be used once the dialog is gone.
    CloudImportWorkspace& workspace = m_workspace;
    const SolverResultDownload download = co_await browser().download(entry.id);
    if (!self)
        co_return;
    if (download.error || !download.content) {
        // Releasing the id before refresh() makes the Load buttons usable again for another try.
        m_loadingId.reset();
        setError(download.error);
        refresh();
        co_return;
    }
    DataEnvironment* document = nullptr;
    try {
        m_writtenPath = CloudImportFile::write(
            *download.content, entry.schoolId, Clock::current().now().toDateTime().toMSecsSinceEpoch());
        // A dialog the user closed during the download is hidden but may still exist; the file is
        // then not opened.
        if (isVisible())
            document = co_await workspace.openFile(m_writtenPath);
        // Opening waits as well, so both the dialog's existence and its visibility are checked
        // anew. The second argument is true when the workspace has no document window yet.
        if (document && self && self->isVisible())
            co_await workspace.createDocumentWindow(*document, !workspace.hasDocumentWindows());
    } catch (const std::exception& error) {
        if (self)
            setError(appStrings()->awsImportDialogErrorLoadingFileDetail(errorText(error)));
        // A null document makes the code below stop before accept(), so the dialog stays open with
        // the error.
        document = nullptr;
    }
    if (!self)
        co_return;
    m_loadingId.reset();
    refresh();
    if (!document || !isVisible())
        co_return;
    // The modal dialog closes before the save step, so it does not block whatever that step shows.
    // From here on the code uses locals, not members.
    accept();
    co_await workspace.saveDocumentAs(*document);
}

void AwsImportDialog::refresh()
{
    const AppTheme& theme = AppTheme::of(this);
    m_fromField->setText(displayDate(m_fromDate));
    m_toField->setText(displayDate(m_toDate));
    // Disabled for as long as a search runs; the icon changes to an hourglass in the same state.
    m_searchButton->setEnabled(!m_loading);
    m_searchButton->setIcon(Icons::icon(
        m_loading ? QStringLiteral("hourglass_empty") : QStringLiteral("search"), 16, theme.roles.onPrimary));
    m_errorBanner->setVisible(m_error.has_value());
    m_errorText->setText(m_error.value_or(QString()));
    m_results->setVisible(m_searched);
    m_noResults->setVisible(m_searched && m_items.empty());
    m_schoolBlock->setVisible(m_searched && !m_items.empty());
    m_schoolBox->clear();
    m_schoolBox->addItems(m_schoolNames);
    // Refilling the box loses its selection, so it is set again from m_selectedSchool. Index -1
    // selects nothing and lets the placeholder show.
    m_schoolBox->setCurrentIndex(m_selectedSchool ? int(m_schoolNames.indexOf(*m_selectedSchool)) : -1);
    rebuildEntries();
}

void AwsImportDialog::rebuildEntries()
{
    // takeAt() hands over the layout item but does not delete the widget in it, so both are
    // deleted here. For the stretch at the end widget() is null, and deleting null does nothing.
    while (QLayoutItem* item = m_entryList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointers refer to buttons deleted just above.
    m_loadButtons.clear();
    const std::vector<SolverResultEntry> entries = visibleEntries();
    m_count->setVisible(m_selectedSchool.has_value());
    m_count->setText(appStrings()->awsImportDialogFilesFound(static_cast<qint64>(entries.size())));
    const AppTheme& theme = AppTheme::of(this);
    QWidget* host = m_entryList->parentWidget();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SolverResultEntry& entry = entries[i];
        // Lines go between rows, not around them: three entries get two.
        if (i > 0)
            m_entryList->addWidget(divider(host));
        auto* row = new QWidget(host);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->addWidget(new IconLabel(QStringLiteral("description"), 20, theme.roles.onSurfaceVariant, row));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        texts->addWidget(new QLabel(displayDateTime(entry.receivedAt), row));
        auto* id = new QLabel(row);
        QFont idFont = TextStyles::sized(11);
        id->setFont(idFont);
        // Cut to 320 pixels so that a long id does not widen the row; the tooltip keeps it in
        // full.
        id->setText(QFontMetrics(idFont).elidedText(entry.id, Qt::ElideRight, 320));
        id->setToolTip(entry.id);
        texts->addWidget(id);
        layout->addLayout(texts, 1);
        auto* load =
            new QPushButton(m_loadingId == entry.id ? QStringLiteral("…") : appStrings()->awsImportDialogLoad(), row);
        // While one entry loads, the buttons of all rows are disabled, and the loading row shows
        // an ellipsis.
        load->setEnabled(!m_loadingId);
        // Copies the entry, because the list it comes from is local to this method.
        connect(load, &QPushButton::clicked, this,
            [this, entry] { runDetached(loadFile(entry), QStringLiteral("AwsImportDialog.loadFile")); });
        m_loadButtons.push_back(load);
        layout->addWidget(load);
        m_entryList->addWidget(row);
    }
    // Takes up the spare height, so that a few rows stay at the top instead of spreading out.
    m_entryList->addStretch(1);
}

}  // namespace kt
