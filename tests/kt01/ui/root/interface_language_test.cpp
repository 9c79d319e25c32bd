// The German and French interface as a timetabler meets it: the welcome screen, a document window
// with its toolbar, tree and every panel of every row, the problems, the solver dialog, the room
// selector, the course-lecture dialog and Qt's own file dialog. Every text shown or given to a
// screen reader is looked up among the English catalogue's texts that the language translates
// differently, and among Qt's English words its translation changes: none may be found.
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>

#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/environment/solver_result_writer.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/stand_by.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/localization_service.h"
#include "kt01/services/localization/message_index.h"
#include "kt01/services/localization/message_lookup.h"
#include "kt01/services/localization/qt_translations.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/dialogs/course_lecture_dialog.h"
#include "kt01/ui/document/document_window_content.h"
#include "kt01/ui/panels/tab_panel_container.h"
#include "kt01/ui/pickers/room_selector.h"
#include "kt01/ui/problems/problems_list_model.h"
#include "kt01/ui/problems/problems_panel_widget.h"
#include "kt01/ui/root/kestrune_app.h"
#include "kt01/ui/root/root_test_support.h"
#include "kt01/ui/solver/fake_solver_run.h"
#include "kt01/ui/solver/solver_progress_dialog.h"
#include "kt01/ui/support/app_language.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/panel_fixture.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/tree/school_tree_model.h"
#include "kt01/ui/tree/school_tree_view.h"
#include "kt01/validation/problems_panel.h"
#include "kt01/workspace/document_window.h"
#include "kt01/workspace/panel_size_persistence.h"

using namespace kt;
using test::waitForTask;

namespace {

QString withoutMnemonic(QString text)
{
    static const QRegularExpression mnemonic(QStringLiteral("&(?!&)"));
    return text.remove(mnemonic).trimmed();
}

// Every text a person sees or hears in a widget and the shown widgets inside it, with where it is.
class ShownTexts {
public:
    // `roles`: the roles of item models whose texts are shown, besides display and tool tip.
    explicit ShownTexts(std::vector<int> roles = {})
        : m_roles(std::move(roles))
    {
        m_roles.insert(m_roles.end(), {Qt::DisplayRole, Qt::ToolTipRole, Qt::AccessibleTextRole});
    }

    void collect(QWidget& top)
    {
        collectOne(top);
        for (QWidget* widget : top.findChildren<QWidget*>()) {
            if (widget->isVisibleTo(&top))
                collectOne(*widget);
        }
    }

    const std::vector<std::pair<QString, QString>>& texts() const { return m_texts; }
    bool contains(const QString& text) const
    {
        return std::ranges::any_of(m_texts, [&text](const auto& entry) { return entry.first == text; });
    }

private:
    void add(const QString& text, const QObject& where)
    {
        QString plain = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
        plain = withoutMnemonic(plain);
        if (!plain.isEmpty())
            m_texts.emplace_back(
                plain, QString::fromLatin1(where.metaObject()->className()) + QLatin1Char(' ') + where.objectName());
    }

    void collectOne(QWidget& widget)
    {
        add(widget.toolTip(), widget);
        add(widget.accessibleDescription(), widget);
        if (widget.isWindow())
            add(widget.windowTitle(), widget);
        if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget)) {
            add(accessible->text(QAccessible::Name), widget);
            add(accessible->text(QAccessible::Description), widget);
        }
        if (auto* label = qobject_cast<QLabel*>(&widget))
            add(label->text(), widget);
        if (auto* button = qobject_cast<QAbstractButton*>(&widget))
            add(button->text(), widget);
        if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
            add(edit->text(), widget);
            add(edit->placeholderText(), widget);
        }
        if (auto* group = qobject_cast<QGroupBox*>(&widget))
            add(group->title(), widget);
        if (auto* box = qobject_cast<QComboBox*>(&widget)) {
            for (int index = 0; index < box->count(); ++index)
                add(box->itemText(index), widget);
        }
        if (auto* tabs = qobject_cast<QTabBar*>(&widget)) {
            for (int index = 0; index < tabs->count(); ++index) {
                add(tabs->tabText(index), widget);
                add(tabs->tabToolTip(index), widget);
            }
        }
        if (auto* tool = qobject_cast<QToolButton*>(&widget); tool && tool->menu()) {
            for (QAction* action : tool->menu()->actions())
                add(action->text(), widget);
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(&widget); view && view->model())
            collectModel(*view->model(), {}, widget);
        if (auto* header = qobject_cast<QHeaderView*>(&widget); header && header->model()) {
            for (int section = 0; section < header->count(); ++section)
                add(header->model()->headerData(section, header->orientation()).toString(), widget);
        }
    }

    void collectModel(const QAbstractItemModel& model, const QModelIndex& parent, const QWidget& where)
    {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            for (int column = 0; column < model.columnCount(parent); ++column) {
                const QModelIndex index = model.index(row, column, parent);
                for (int role : m_roles) {
                    const QVariant value = model.data(index, role);
                    if (value.typeId() == QMetaType::QString)
                        add(value.toString(), where);
                }
                collectModel(model, index, where);
            }
        }
    }

    std::vector<int> m_roles;
    std::vector<std::pair<QString, QString>> m_texts;
};

// Distinct values no message holds by itself: a text value is a marker, a number is `number`.
std::vector<MessageValue> markedValues(std::string_view kinds, qint64 number)
{
    std::vector<MessageValue> values;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == 'n')
            values.emplace_back(number);
        else
            values.emplace_back(QStringLiteral("\u2063%1\u2063").arg(i + 1));
    }
    return values;
}

// The English catalogue's texts that a language translates differently: a constant message as it
// stands, a message with values as a pattern in which each value may be anything.
class EnglishLeftovers {
public:
    explicit EnglishLeftovers(const QString& language)
    {
        const std::unique_ptr<S> english = lookupS(QLocale(QStringLiteral("en")));
        const std::unique_ptr<S> translated = lookupS(QLocale(language));
        std::set<QString> ownTexts;
        std::vector<std::pair<QString, std::string_view>> candidates;
        for (const MessageInfo& info : messageIndex()) {
            // A plural message shows its "one" form for 1 and its other forms for larger counts.
            for (const qint64 number : {qint64(1), qint64(40401)}) {
                const std::vector<MessageValue> values = markedValues(info.valueKinds, number);
                const QString englishText = info.format(*english, values);
                const QString translatedText = info.format(*translated, values);
                ownTexts.insert(translatedText);
                if (englishText != translatedText)
                    candidates.emplace_back(englishText, info.key);
                if (info.valueKinds.empty())
                    break;
            }
        }
        // An English text that is also the language's own word for something else is no leftover.
        for (const auto& [text, key] : candidates) {
            if (!ownTexts.contains(text))
                addCandidate(text, key);
        }
        for (const QString& text : ownTexts)
            m_ownTexts.insert(withoutMnemonic(text));
    }

    // The key of the English message the text is; empty when it is none.
    QString keyOf(const QString& text) const
    {
        // "Session expirée" is French, whatever the English pattern "Session {1}" says.
        if (m_ownTexts.contains(text))
            return {};
        if (const auto found = m_constants.find(text); found != m_constants.end())
            return found->second;
        for (const auto& [pattern, key] : m_patterns) {
            if (pattern.match(text).hasMatch())
                return key;
        }
        return {};
    }

private:
    void addCandidate(const QString& text, std::string_view key)
    {
        const QString name = QString::fromLatin1(key.data(), qsizetype(key.size()));
        static const QRegularExpression value(QStringLiteral("\u2063\\d+\u2063|40401"));
        if (!text.contains(value)) {
            m_constants.emplace(withoutMnemonic(text), name);
            return;
        }
        // A pattern needs words of its own: "{1}: {2}" would match anything.
        QString literal = text;
        literal.remove(value);
        if (std::ranges::count_if(literal, [](QChar c) { return c.isLetter(); }) < 4)
            return;
        QString pattern;
        qsizetype from = 0;
        for (QRegularExpressionMatchIterator it = value.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            pattern += QRegularExpression::escape(text.mid(from, match.capturedStart() - from));
            pattern += match.captured() == QLatin1String("40401") ? QStringLiteral("-?\\d+") : QStringLiteral(".+");
            from = match.capturedEnd();
        }
        pattern += QRegularExpression::escape(text.mid(from));
        m_patterns.emplace_back(QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                    QRegularExpression::DotMatchesEverythingOption),
            name);
    }

    std::set<QString> m_ownTexts;
    std::map<QString, QString> m_constants;
    std::vector<std::pair<QRegularExpression, QString>> m_patterns;
};

// The names of the icon font's glyphs the screens draw ("auto_awesome"): a label that draws one
// must not hand its name to a screen reader.
const std::set<QString>& iconNames()
{
    static const std::set<QString> names = [] {
        std::set<QString> all;
        for (int codePoint = 0xE000; codePoint <= 0xF8FF; ++codePoint) {
            if (const QString name = Icons::nameFor(codePoint); !name.isEmpty())
                all.insert(name);
        }
        for (const char* name : Icons::otherNames())
            all.insert(QString::fromLatin1(name));
        return all;
    }();
    return names;
}

// The texts among `shown` that are English leftovers or icon names, as "text (why) in where" lines.
QStringList leftoversIn(const ShownTexts& shown, const EnglishLeftovers& leftovers)
{
    QStringList found;
    for (const auto& [text, where] : shown.texts()) {
        if (const QString key = leftovers.keyOf(text); !key.isEmpty())
            found << QStringLiteral("\"%1\" (%2) in %3").arg(text, key, where);
        else if (iconNames().contains(text))
            found << QStringLiteral("\"%1\" (an icon's name) in %2").arg(text, where);
    }
    found.removeDuplicates();
    return found;
}

// Names of the school's objects nobody could take for an English word of the catalogue ("Lab",
// "Staff"): the walk then sees the interface's own texts only.
void giveNeutralNames(School& school)
{
    const auto rename = [](auto objects) {
        for (KTObject* object : objects)
            object->setName(QStringLiteral("Κ%1").arg(object->id));
    };
    rename(school.professors());
    rename(school.courses());
    rename(school.rooms());
    rename(school.courseLectures());
    rename(school.studentGroups());
    rename(school.meetings());
    rename(school.standBys());
    rename(school.professorProfiles());
    rename(school.lectureProfiles());
    rename(school.timeCollections());
    school.setName(QString());
}

class InterfaceLanguageWalk : public test::PanelFixture, public ::testing::WithParamInterface<const char*> {
protected:
    InterfaceLanguageWalk()
    {
        giveNeutralNames(*f.school);
        AppTheme::attach(&host, AppTheme::light());
    }

    QString language() const { return QString::fromLatin1(GetParam()); }

    // Collects what the widget shows and expects no English leftover in it.
    void expectNoEnglish(QWidget& widget, const char* screen, std::vector<int> roles = {})
    {
        ShownTexts shown(std::move(roles));
        shown.collect(widget);
        ASSERT_FALSE(shown.texts().empty()) << screen;
        const QStringList found = leftoversIn(shown, leftovers);
        EXPECT_TRUE(found.isEmpty()) << screen << " in " << GetParam() << ":\n"
                                     << found.join(QLatin1Char('\n')).toStdString();
        ++walked;
    }

    test::ScopedAppLanguage appLanguage{language()};
    EnglishLeftovers leftovers{language()};
    test::FixtureSchool f = test::buildFixtureSchool();
    QWidget host;
    int walked = 0;
};

// The matcher itself: it knows the English of the catalogue and lets the translation pass.
TEST_P(InterfaceLanguageWalk, TheMatcherTellsEnglishFromTheTranslation)
{
    const std::unique_ptr<S> english = lookupS(QLocale(QStringLiteral("en")));
    const std::unique_ptr<S> translated = lookupS(QLocale(language()));
    EXPECT_EQ(leftovers.keyOf(english->canvasToolbarLabelCheck()), QStringLiteral("canvasToolbarLabelCheck"));
    EXPECT_EQ(leftovers.keyOf(english->solverStatusScheduled(12)), QStringLiteral("solverStatusScheduled"));
    EXPECT_EQ(leftovers.keyOf(english->problemEmptySchoolNameTitle()), QStringLiteral("problemEmptySchoolNameTitle"));
    EXPECT_TRUE(leftovers.keyOf(translated->canvasToolbarLabelCheck()).isEmpty());
    EXPECT_TRUE(leftovers.keyOf(translated->solverStatusScheduled(12)).isEmpty());
    EXPECT_TRUE(leftovers.keyOf(QStringLiteral("Κ17")).isEmpty());

    // An icon drawn by its name keeps the name from screen readers; a label holding the name shows.
    QWidget screen;
    new IconLabel(QStringLiteral("auto_awesome"), 24, Qt::black, &screen);
    ShownTexts icons;
    icons.collect(screen);
    EXPECT_TRUE(leftoversIn(icons, leftovers).isEmpty()) << leftoversIn(icons, leftovers).join(u' ').toStdString();
    new QLabel(QStringLiteral("auto_awesome"), &screen);
    ShownTexts named;
    named.collect(screen);
    EXPECT_EQ(leftoversIn(named, leftovers).size(), 1);
}

TEST_P(InterfaceLanguageWalk, EveryRowOfTheTreeAndEveryTabOfItsPanels)
{
    registerRealPanels();
    waitForTask(f.document->validateTimetable());
    InMemoryPreferenceStore store;
    PanelSizePersistence persistence{store};
    DocumentWindow window(Json::object(), *f.document, WindowType::document);
    auto* content = new DocumentWindowContent(window, persistence, &host);
    host.resize(1280, 800);
    content->setGeometry(0, 0, 1280, 800);
    host.show();
    QApplication::processEvents();
    content->treeView()->expandAll();
    expectNoEnglish(host, "document window");

    const SchoolTreeModel& model = *content->treeView()->model();
    QTreeView* tree = content->treeView()->treeView();
    std::vector<QModelIndex> rows;
    const std::function<void(const QModelIndex&)> gather = [&](const QModelIndex& parent) {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            rows.push_back(model.index(row, 0, parent));
            gather(rows.back());
        }
    };
    gather({});
    ASSERT_GT(rows.size(), 20u);
    for (const QModelIndex& row : rows) {
        tree->scrollTo(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
        TabPanelContainer* tabs = content->tabContainer();
        for (int tab = 0; tab < std::max(1, tabs->tabBar()->count()); ++tab) {
            if (tabs->tabBar()->count() > 0)
                tabs->selectTab(tab);
            QApplication::processEvents();
            const std::string where = model.data(row, SchoolTreeModel::NodeStringRole).toString().toStdString()
                + " tab " + std::to_string(tab);
            expectNoEnglish(host, where.c_str());
        }
    }
    delete content;
    EXPECT_GT(walked, 60);
}

TEST_P(InterfaceLanguageWalk, TheProblemsOfACheck)
{
    // An empty school name and sessions still to place give warnings of the document itself.
    waitForTask(f.document->validateTimetable());
    ProblemsPanel panel;
    panel.updateProblems(f.document->problems());
    ASSERT_FALSE(f.document->problems().empty());
    ProblemsPanelWidget widget(&panel, {}, &host);
    widget.resize(420, 700);
    const std::vector<int> roles{ProblemsListModel::DescriptionRole, ProblemsListModel::EntityLabelRole};
    expectNoEnglish(widget, "problems", roles);
    ShownTexts shown(roles);
    shown.collect(widget);
    EXPECT_TRUE(shown.contains(appStrings()->problemEmptySchoolNameTitle()));
}

TEST_P(InterfaceLanguageWalk, TheRoomSelectorWithOwnAndInheritedRooms)
{
    for (Roomable* object : std::initializer_list<Roomable*>{test::FixtureSchool::lectureOf(*f.group1A, *f.maths),
             test::FixtureSchool::lectureOf(*f.group1A, *f.physics), f.staff}) {
        RoomSelector selector(*f.document, *object, &host);
        selector.resize(720, 400);
        expectNoEnglish(selector, "room selector");
        EXPECT_EQ(selector.availableTexts().value(0), appStrings()->roomSelectorAnyRoom());
    }
}

TEST_P(InterfaceLanguageWalk, TheCourseLectureDialogWithEveryLectureType)
{
    CourseLectureDialog dialog(*f.document, *f.year1, f.maths, &host);
    expectNoEnglish(dialog, "course-lecture dialog");
    EXPECT_EQ(dialog.typeBox()->itemText(0), appStrings()->lectureTypeTheory());
}

TEST_P(InterfaceLanguageWalk, TheSolverDialogAfterARun)
{
    test::FakeSolverRun run;
    test::FakeAccount account;
    run.progress = 1.0;
    run.status = SolverResultWriter::resultText(12, 12, std::nullopt);
    run.summary = SolverSummary{.conflicts = 0, .placed = 12, .total = 12};
    SolverProgressDialog dialog(run, &account, &host);
    expectNoEnglish(dialog, "solver dialog");
    ShownTexts shown;
    shown.collect(dialog);
    EXPECT_TRUE(shown.contains(appStrings()->solverStatusScheduled(12)));
}

INSTANTIATE_TEST_SUITE_P(GermanAndFrench, InterfaceLanguageWalk, ::testing::Values("de", "fr"));

// The application in the language chosen before: its welcome screen, then a document window
// with its toolbar and problems rail, then Qt's own file dialog; and again after the Language
// menu switched to the other language.
struct LanguageAppFixture : test::StartedWorkspace {
    explicit LanguageAppFixture(const QString& code)
    {
        store.setString(LocalizationService::kPreferenceKey, code);
        languages.initialize();
        window.resize(1280, 800);
        KestruneApp::Services services{workspace, languages, store, nullptr, nullptr, &prompts};
        app = new KestruneApp(services, WelcomeScreen::Dialogs{}, &window);
        window.setCentralWidget(app);
        window.show();
    }
    ~LanguageAppFixture()
    {
        delete app;
        languages.setLocale(QLocale(QStringLiteral("en")));
        updateAppStrings(QLocale(QStringLiteral("en")));
        QLocale::setDefault(QLocale(QStringLiteral("en")));
    }

    LocalizationService languages{store};
    QMainWindow window;
    KestruneApp* app = nullptr;
};

QStringList leftoversOnScreen(QWidget& screen, const QString& language)
{
    ShownTexts shown;
    shown.collect(screen);
    return leftoversIn(shown, EnglishLeftovers(language));
}

TEST(InterfaceLanguageApp, WelcomeScreenAndDocumentWindowInGermanThenFrench)
{
    LanguageAppFixture app(QStringLiteral("de"));
    QApplication::processEvents();
    QStringList found = leftoversOnScreen(app.window, QStringLiteral("de"));
    EXPECT_TRUE(found.isEmpty()) << "welcome screen:\n" << found.join(QLatin1Char('\n')).toStdString();

    const QString path = app.writeDocument(QStringLiteral("school.ktt"));
    DataEnvironment* document = app.openWithWindow(path);
    giveNeutralNames(document->school());
    waitForTask(document->validateTimetable());
    QApplication::processEvents();
    found = leftoversOnScreen(app.window, QStringLiteral("de"));
    EXPECT_TRUE(found.isEmpty()) << "document window:\n" << found.join(QLatin1Char('\n')).toStdString();

    app.languages.setLocale(QLocale(QStringLiteral("fr")));
    ASSERT_TRUE(QTest::qWaitFor([&app] { return app.app->multiWindowRoot() != nullptr; }, 2000));
    QApplication::processEvents();
    ShownTexts shown;
    shown.collect(app.window);
    EXPECT_TRUE(shown.contains(appStrings()->canvasToolbarLabelCheck()));
    found = leftoversIn(shown, EnglishLeftovers(QStringLiteral("fr")));
    EXPECT_TRUE(found.isEmpty()) << "document window:\n" << found.join(QLatin1Char('\n')).toStdString();
}

// Qt's own English words on its file dialog that the translation for the language changes.
QStringList qtWordsTranslatedFor(const QString& language)
{
    QTranslator translator;
    if (!translator.load(
            QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"), QtTranslations::defaultFolder()))
        return {};
    static const std::pair<const char*, const char*> words[] = {{"QFileDialog", "Look in:"},
        {"QFileDialog", "File &name:"}, {"QFileDialog", "Files of type:"}, {"QFileDialog", "Back"},
        {"QFileDialog", "Forward"}, {"QFileDialog", "Parent Directory"}, {"QFileDialog", "Create New Folder"},
        {"QFileDialog", "List View"}, {"QFileDialog", "Detail View"}, {"QFileDialog", "&Save"},
        {"QFileDialog", "&Open"}, {"QFileDialog", "Save As"}, {"QFileDialog", "All Files (*)"},
        {"QFileDialog", "Directory:"}, {"QFileSystemModel", "Name"}, {"QFileSystemModel", "Size"},
        {"QFileSystemModel", "Type"}, {"QFileSystemModel", "Date Modified"}, {"QPlatformTheme", "&Save"},
        {"QPlatformTheme", "Save"}, {"QPlatformTheme", "&Open"}, {"QPlatformTheme", "Open"},
        {"QPlatformTheme", "Cancel"}, {"QPlatformTheme", "&Yes"}, {"QPlatformTheme", "&No"},
        {"QPlatformTheme", "Close"}};
    QStringList changed;
    for (const auto& [context, source] : words) {
        const QString translated = translator.translate(context, source);
        const QString english = withoutMnemonic(QString::fromLatin1(source));
        if (!translated.isEmpty() && withoutMnemonic(translated) != english)
            changed << english;
    }
    changed.removeDuplicates();
    return changed;
}

// What a save dialog of Qt's own shows that is one of the English words.
QStringList englishOnAFileDialog(QWidget* parent, const QStringList& words, const QString& folder)
{
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setDirectory(folder);
    dialog.show();
    QApplication::processEvents();
    ShownTexts shown;
    shown.collect(dialog);
    QStringList found;
    for (const auto& [text, where] : shown.texts()) {
        if (words.contains(text))
            found << text + QStringLiteral(" in ") + where;
    }
    found.removeDuplicates();
    return found;
}

TEST(InterfaceLanguageApp, QtsFileDialogSpeaksTheLanguageAtStartAndAfterASwitch)
{
    const QStringList german = qtWordsTranslatedFor(QStringLiteral("de"));
    const QStringList french = qtWordsTranslatedFor(QStringLiteral("fr"));
    if (german.isEmpty() || french.isEmpty())
        GTEST_SKIP() << "Qt's translations (qtbase_de.qm, qtbase_fr.qm) are not installed in "
                     << QtTranslations::defaultFolder().toStdString();
    // The words are the file dialog's: without a translator they are what it shows.
    test::ConsoleCapture console;
    QTemporaryDir folder;
    QWidget english;
    EXPECT_GE(englishOnAFileDialog(&english, german, folder.path()).size(), 5) << german.join(u',').toStdString();

    LanguageAppFixture app(QStringLiteral("de"));
    QStringList found = englishOnAFileDialog(&app.window, german, folder.path());
    EXPECT_TRUE(found.isEmpty()) << "German:\n" << found.join(QLatin1Char('\n')).toStdString();
    app.languages.setLocale(QLocale(QStringLiteral("fr")));
    found = englishOnAFileDialog(&app.window, french, folder.path());
    EXPECT_TRUE(found.isEmpty()) << "French:\n" << found.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
