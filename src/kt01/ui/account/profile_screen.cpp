/*
 * Shows the profile in one of three stacked pages: a running progress bar, an error with a retry
 * button, or the form. The loading flag and the optional load error together pick the page, so
 * code that changes either must ask for the page to be chosen again. Loading and saving are
 * coroutines that read the token from the account state, wait for the service, and then check that
 * the screen still exists before touching it. A language choice goes straight to the localization
 * service and takes no part in saving.
 */
#include "kt01/ui/account/profile_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "kt01/services/auth/auth_service.h"
#include "kt01/services/auth/auth_state.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/services/localization/localization_service.h"
#include "kt01/ui/account/account_flow.h"
#include "kt01/ui/account/account_form.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/detached_task.h"
#include "kt01/utils/error_logger.h"

namespace kt {

namespace {

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(TextStyles::sized(14, 600));
    return label;
}

}  // namespace

// All three pages are built before anything is filled or loaded, because fill() writes into the
// form's fields and showState() into the error label. A QCoro task runs at once up to its first
// wait, so load() has already picked a page when the constructor returns.
ProfileScreen::ProfileScreen(AccountFlow& flow, const std::optional<UserProfile>& shown)
    : AccountPage(&flow)
    , m_flow(flow)
{
    // The order of the addWidget calls is the page number that showState() uses: 0 for progress, 1
    // for the load error, 2 for the form.
    m_body = new QStackedWidget(card());
    auto* loading = new QProgressBar(m_body);
    // Equal limits of zero make Qt draw a busy indicator without a percentage.
    loading->setRange(0, 0);
    loading->setTextVisible(false);
    m_body->addWidget(loading);
    m_body->addWidget(buildLoadError());
    m_body->addWidget(buildForm());
    cardLayout()->addWidget(m_body);
    // Given values replace the request: neither flag is set, so showState() goes straight to page
    // 2.
    if (shown) {
        fill(*shown);
        showState();
        return;
    }
    runDetached(load(), QStringLiteral("ProfileScreen.load"));
}

std::optional<UserProfile> ProfileScreen::shownValues() const
{
    // In both states the fields may be empty or out of date, so their text must not pass for a
    // profile.
    if (m_loading || m_loadError)
        return std::nullopt;
    // Texts are taken as typed, untrimmed, and include the read-only fields, so fill() can restore
    // the whole form. A phone number the service did not send comes back as an empty string, not
    // as none, and fill() shows the two alike.
    UserProfile shown;
    shown.name = m_name->text();
    shown.surname = m_surname->text();
    shown.email = m_email->text();
    shown.phone = m_phone->text();
    shown.address = m_address->text();
    shown.taxId = m_taxId->text();
    shown.schoolName = m_school->text();
    return shown;
}

QWidget* ProfileScreen::buildLoadError()
{
    auto* page = new QWidget(m_body);
    auto* column = new QVBoxLayout(page);
    m_loadErrorLabel = new QLabel(page);
    m_loadErrorLabel->setWordWrap(true);
    m_loadErrorLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_loadErrorLabel);
    m_retry = new BusyButton(appStrings()->retry(), BusyButton::Look::outlined, page);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    // Retrying runs load() from the start, so the token is read again and a sign-in made in the
    // meantime counts.
    connect(
        m_retry, &QPushButton::clicked, this, [this] { runDetached(load(), QStringLiteral("ProfileScreen.load")); });
    return page;
}

QComboBox* ProfileScreen::buildLanguageBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setAccessibleName(appStrings()->profileScreenLanguage());
    LocalizationService* localization = m_flow.context().localization;
    for (const QLocale& locale : LocalizationService::supportedLocales()) {
        // The language code is kept as the item's data, for example "de" beside the native name;
        // findData() and chooseLanguage() work with the code, not the visible text.
        const QString code = QLocale::languageToCode(locale.language());
        box->addItem(LocalizationService::nativeName(code), code);
    }
    // A current language missing from the list gives index -1, which leaves the box without a
    // selection.
    if (localization)
        box->setCurrentIndex(box->findData(localization->currentLanguageCode()));
    box->setEnabled(localization != nullptr);
    // Qt emits activated only when the user picks an item, so the setCurrentIndex() above does not
    // set the locale again.
    connect(box, &QComboBox::activated, this, &ProfileScreen::chooseLanguage);
    return box;
}

QWidget* ProfileScreen::buildForm()
{
    const auto strings = appStrings();
    auto* page = new QWidget(m_body);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout();
    auto* title = new QLabel(strings->profileScreenYourProfile(), page);
    title->setFont(TextStyles::sized(22, 600));
    heading->addWidget(title, 1);
    auto* close = new QToolButton(page);
    close->setIcon(Icons::icon(QStringLiteral("close"), 20, AppTheme::of(this).roles.onSurfaceVariant));
    close->setToolTip(strings->close());
    close->setAccessibleName(strings->close());
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, &m_flow, &AccountFlow::closeRequested);
    heading->addWidget(close);
    column->addLayout(heading);
    column->addWidget(sectionLabel(strings->profileScreenLanguage(), page));
    m_language = buildLanguageBox(page);
    column->addWidget(m_language);
    // Each call appends to the column, so the order of the calls below is the order on the screen.
    const auto field = [&](const QString& label, const QString& hint) {
        auto* made = new FormField(label, hint, FormField::Kind::text, page);
        column->addWidget(made);
        return made;
    };
    m_email = field(strings->email(), QString());
    m_school = field(strings->registerScreenSchoolName(), QString());
    // The school name changes only through the complete-profile step or at registration.
    m_email->edit()->setReadOnly(true);
    m_school->edit()->setReadOnly(true);
    column->addWidget(sectionLabel(strings->profileScreenEditable(), page));
    m_name = field(strings->name(), QString());
    m_surname = field(strings->registerScreenSurname(), QString());
    m_name->setRule(requiredRule(strings->profileScreenRequired()));
    m_surname->setRule(requiredRule(strings->profileScreenRequired()));
    m_phone = field(strings->profileScreenPhone(), QString());
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_address = field(strings->profileScreenAddress(), QString());
    m_taxId = field(strings->profileScreenTaxId(), strings->profileScreenTaxIdHint());
    m_save = new BusyButton(strings->profileScreenSaveChanges(), BusyButton::Look::filled, page);
    column->addWidget(m_save);
    // Shared by the button and by submitting the tax ID, the last field; save() itself turns away
    // a second start while one is running.
    const auto saveNow = [this] { runDetached(save(), QStringLiteral("ProfileScreen.save")); };
    connect(m_save, &QPushButton::clicked, this, saveNow);
    connect(m_taxId, &FormField::submitted, this, saveNow);
    return page;
}

void ProfileScreen::chooseLanguage(int index)
{
    LocalizationService* localization = m_flow.context().localization;
    // The box is disabled without a localization service, but the slot checks again, and a
    // negative index has no language code to read.
    if (!localization || index < 0)
        return;
    try {
        localization->setLocale(QLocale(m_language->itemData(index).toString()));
    } catch (...) {
        // The language changed for this run; only storing the choice failed.
        ErrorLogger::logError(
            QStringLiteral("ProfileScreen"), QStringLiteral("storing the language"), std::current_exception());
    }
}

void ProfileScreen::showState()
{
    // Loading wins over an error, so a retry shows the progress bar and not the old message.
    m_body->setCurrentIndex(m_loading ? 0 : m_loadError ? 1 : 2);
    m_loadErrorLabel->setText(m_loadError.value_or(QString()));
}

// Optional values that are absent become empty text, which also clears what a field held before.
void ProfileScreen::fill(const UserProfile& profile)
{
    m_name->edit()->setText(profile.name);
    m_surname->edit()->setText(profile.surname);
    m_email->edit()->setText(profile.email);
    m_phone->edit()->setText(profile.phone.value_or(QString()));
    m_address->edit()->setText(profile.address.value_or(QString()));
    m_taxId->edit()->setText(profile.taxId.value_or(QString()));
    m_school->edit()->setText(profile.schoolName.value_or(QString()));
}

// Ends in one of two ways, the form filled or m_loadError set, and showState() makes the result
// visible. An exception is logged and leaves the result empty, which becomes the general error
// text; a reply without success or without a profile shows the service's own text if it has one.
QCoro::Task<> ProfileScreen::load()
{
    if (m_loading)
        co_return;
    const std::optional<QString> token = m_flow.context().state.token();
    // This return comes before m_loading is set, so the error page appears and Retry can start a
    // new attempt.
    if (!token) {
        m_loadError = appStrings()->profileScreenNotAuthenticated();
        showState();
        co_return;
    }
    QPointer<ProfileScreen> self(this);
    m_loading = true;
    m_loadError.reset();
    showState();
    std::optional<ProfileResult> result;
    try {
        QCoro::Task<ProfileResult> loading = m_flow.context().auth.getProfile(*token);
        result = co_await std::move(loading);
    } catch (const std::exception& error) {
        ErrorLogger::logError(QStringLiteral("ProfileScreen"), QStringLiteral("loading the profile"), error);
    }
    // The screen may have been destroyed during the wait; from here on members may be used only if
    // it still exists.
    if (!self)
        co_return;
    m_loading = false;
    if (!result)
        m_loadError = appStrings()->profileScreenUnexpectedError();
    else if (result->success && result->profile)
        fill(*result->profile);
    else
        m_loadError = result->error.value_or(appStrings()->profileScreenFailedToLoadProfile());
    showState();
}

// Checks, in order, for a running save, valid name fields and a token, and marks the button busy
// only after all three, so an early return never leaves it busy.
QCoro::Task<> ProfileScreen::save()
{
    if (m_save->isBusy() || !validateAll({m_name, m_surname}))
        co_return;
    const std::optional<QString> token = m_flow.context().state.token();
    if (!token) {
        m_flow.showError(appStrings()->profileScreenNotAuthenticated());
        co_return;
    }
    QPointer<ProfileScreen> self(this);
    m_save->setBusy(true);
    // E-mail and school name are not part of the update, matching their read-only fields.
    ProfileUpdate update;
    update.name = m_name->trimmedText();
    update.surname = m_surname->trimmedText();
    update.phone = m_phone->trimmedText();
    update.address = m_address->trimmedText();
    update.taxId = m_taxId->trimmedText();
    std::optional<ProfileResult> result;
    try {
        QCoro::Task<ProfileResult> saving = m_flow.context().auth.updateProfile(*token, update);
        result = co_await std::move(saving);
    } catch (const std::exception& error) {
        ErrorLogger::logError(QStringLiteral("ProfileScreen"), QStringLiteral("saving the profile"), error);
    }
    if (!self)
        co_return;
    // Reached after success, refusal and exception alike, so the user can save again in each case.
    m_save->setBusy(false);
    // The fields keep what the user typed; the returned profile is not loaded into them.
    if (result && result->success)
        m_flow.showSuccess(appStrings()->profileScreenProfileUpdatedSuccessfully());
    else
        m_flow.showError(!result ? unexpectedErrorText()
                                 : result->error.value_or(appStrings()->profileScreenFailedToUpdateProfile()));
}

}  // namespace kt
