// The wizard definition reader: which steps and inputs it reports for a profile kind, how it
// reads each attribute, and what it reports for a definition it cannot use.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "kt01/ui/profiles/profile_wizard_parser.h"
#include "support/console_capture.h"

using namespace kt;

namespace {

// Each test writes a small definition to a temporary file, runs the parser on it until its
// coroutine ends, and compares the list of steps the parser filled. What the parser logs on the
// way goes to the console capture, where tests look for the messages that come with dropped inputs
// or unusable files. GoogleTest builds a new fixture for each test, so neither the file nor the
// captured text carries over from one test to another.
class ProfileWizardParserTest : public ::testing::Test {
protected:
    // The steps reported for the kind when the definition is `xml`.
    std::vector<WizardStep> parse(const QString& xml, const QString& kind = QStringLiteral("ProfessorProfile"))
    {
        // The name is the same on each call, so a test may parse several definitions in turn, each
        // replacing the last.
        const QString path = dir.filePath(QStringLiteral("wizard.xml"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml.toUtf8());
        // Closing flushes the buffered bytes; the parser opens the path on its own and could
        // otherwise read a short file.
        file.close();
        return parseFile(path, kind);
    }

    static std::vector<WizardStep> parseFile(const QString& path, const QString& kind)
    {
        // The parser writes into this list, so it is declared first and outlives the parser. The
        // steps are copied into the returned vector before the list goes away.
        WizardStepList steps;
        ProfileWizardParser parser(steps, kind, path);
        // Blocks until the coroutine has finished; reading the steps earlier could give a partial
        // list.
        QCoro::waitFor(parser.go());
        return steps.steps();
    }

    QTemporaryDir dir;
    test::ConsoleCapture console;
};

TEST_F(ProfileWizardParserTest, KeepsOnlyTheWizardOfTheRequestedKindAndThoseWithoutAClass)
{
    // Two of the four wizards count: the professor one, whose step is found despite the prefix and
    // the group around it, and the one without a class. The lower-case class does not match, so
    // step 5 is left out.
    const auto steps = parse(QStringLiteral(R"(<w:root xmlns:w="urn:x">
        <w:wizard class="LectureProfile"><step id="1" top="true" next="2"/></w:wizard>
        <w:wizard class="ProfessorProfile"><group><step id="20" top="true" next="30" text="Free"/></group></w:wizard>
        <wizard><step id="99"/></wizard>
        <wizard class="professorprofile"><step id="5"/></wizard>
      </w:root>)"));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].id, 20);
    EXPECT_TRUE(steps[0].top);
    EXPECT_EQ(steps[0].next, 30);
    EXPECT_EQ(steps[0].text, QStringLiteral("Free"));
    EXPECT_EQ(steps[1].id, 99);
    EXPECT_TRUE(console.contains(QStringLiteral("ProfileWizardParser wizard class: ProfessorProfile")));
}

TEST_F(ProfileWizardParserTest, ReadsTheStepAttributes)
{
    struct Case {
        const char* attributes;
        int id;
        bool top;
        int next;
    };
    // A missing number and an unreadable one differ: no id gives -1, but "x" gives 0. For next,
    // both "end" and a missing attribute give -1. Spaces around a number are dropped, and only the
    // exact text "true" sets top, so "True" and "yes" do not.
    const Case cases[] = {
        {R"(id="3" top="true" next="end")", 3, true, -1},
        {R"(id="3" top="true")", 3, true, -1},
        {R"(id=" 7 " top="True" next="8")", 7, false, 8},
        {R"(id="x" next="y")", 0, false, 0},
        {R"(top="yes")", -1, false, -1},
    };
    for (const Case& c : cases) {
        const auto steps = parse(QStringLiteral("<wizard><step %1/></wizard>").arg(QLatin1String(c.attributes)));
        ASSERT_EQ(steps.size(), 1u) << c.attributes;
        EXPECT_EQ(steps[0].id, c.id) << c.attributes;
        EXPECT_EQ(steps[0].top, c.top) << c.attributes;
        EXPECT_EQ(steps[0].next, c.next) << c.attributes;
        // A missing text stays unset instead of becoming an empty string.
        EXPECT_EQ(steps[0].text, std::nullopt) << c.attributes;
    }
}

TEST_F(ProfileWizardParserTest, ReadsTheInputAttributes)
{
    const auto steps = parse(QStringLiteral(R"(<wizard><step id="30">
        <input target="MaxGapsItem" type="integer" min="0" max="9" val="2" text="Gaps"/>
        <input field="maxSessions" type="Integer"/>
        <input target="MaxDailyStayItem" field="maxSessions" type="Time"/>
        <input field="flag" type="boolean"/>
        <input text="neither"/>
      </step></wizard>)"));
    ASSERT_EQ(steps.size(), 1u);
    const auto& inputs = steps[0].inputs;
    // The fifth input names neither a target nor a field, so it is dropped.
    ASSERT_EQ(inputs.size(), 4u);
    EXPECT_EQ(inputs[0].target, QStringLiteral("MaxGapsItem"));
    EXPECT_EQ(inputs[0].type, WizardInputType::integer);
    EXPECT_EQ(inputs[0].min, 0);
    EXPECT_EQ(inputs[0].val, QStringLiteral("2"));
    EXPECT_EQ(inputs[0].text, QStringLiteral("Gaps"));
    EXPECT_EQ(inputs[1].field, QStringLiteral("maxSessions"));
    EXPECT_EQ(inputs[1].type, WizardInputType::freeText);  // "Integer" is not "integer"
    EXPECT_EQ(inputs[1].min, -1);
    EXPECT_EQ(inputs[1].val, std::nullopt);
    EXPECT_EQ(inputs[2].target, QStringLiteral("MaxDailyStayItem"));  // the target wins
    EXPECT_EQ(inputs[2].field, std::nullopt);
    EXPECT_EQ(inputs[2].type, WizardInputType::time);
    EXPECT_EQ(inputs[3].type, WizardInputType::boolean);
}

TEST_F(ProfileWizardParserTest, InputsFollowTheLastStepThatHadAnId)
{
    // "Early" is looked up under id -1, and no step has that id yet, so it is logged and lost.
    // "Sibling" joins step 4 although it stands outside it. The step without an id is reported but
    // does not become the current one, so "AfterAnonymous" also goes to step 4.
    const auto steps = parse(QStringLiteral(R"(<wizard>
        <input target="Early"/>
        <step id="4"/>
        <input target="Sibling"/>
        <step/>
        <input field="AfterAnonymous"/>
      </wizard>)"));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_TRUE(console.contains(QStringLiteral("Step -1 not found for input Early")));
    ASSERT_EQ(steps[0].inputs.size(), 2u);
    EXPECT_EQ(steps[0].inputs[0].target, QStringLiteral("Sibling"));
    EXPECT_EQ(steps[0].inputs[1].field, QStringLiteral("AfterAnonymous"));
    EXPECT_TRUE(steps[1].inputs.empty());
}

TEST_F(ProfileWizardParserTest, AnInputBeforeAnyStepJoinsAStepWithoutId)
{
    // With no id read so far the input is looked up under -1, which here matches the step without
    // an id.
    const auto steps = parse(QStringLiteral(R"(<wizard><step text="no id"/><input field="f"/></wizard>)"));
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].id, -1);
    ASSERT_EQ(steps[0].inputs.size(), 1u);
    EXPECT_EQ(steps[0].inputs[0].field, QStringLiteral("f"));
}

TEST_F(ProfileWizardParserTest, AnUnusableDefinitionReportsNothing)
{
    // A broken closing tag, a document type with an entity, and an empty file. In the first, step
    // 1 is complete before the error, yet it must not be reported either.
    const QString cases[] = {
        QStringLiteral("<wizard><step id=\"1\"/><step id=\"2\"></wizard>"),
        QStringLiteral("<!DOCTYPE w [<!ENTITY e \"x\">]><wizard><step id=\"1\" text=\"&e;\"/></wizard>"),
        QString(),
    };
    for (const QString& xml : cases) {
        // Without this, the messages of the previous case would satisfy the checks below.
        console.clear();
        EXPECT_TRUE(parse(xml).empty()) << xml.toStdString();
        EXPECT_TRUE(console.contains(QStringLiteral("Error parsing XML: "))) << xml.toStdString();
        EXPECT_TRUE(console.contains(QStringLiteral("ProfileWizardParser error: "))) << xml.toStdString();
    }
    console.clear();
    EXPECT_TRUE(parseFile(dir.filePath(QStringLiteral("missing.xml")), QStringLiteral("LectureProfile")).empty());
    EXPECT_TRUE(console.contains(QStringLiteral("Error parsing XML: ")));
}

TEST_F(ProfileWizardParserTest, StringToIntReadsTrimmedDecimals)
{
    EXPECT_EQ(ProfileWizardParser::stringToInt(QStringLiteral(" 42 ")), 42);
    EXPECT_EQ(ProfileWizardParser::stringToInt(QStringLiteral("-3")), -3);
    // Trailing letters spoil the whole number: the result is 0, not the leading 3.
    EXPECT_EQ(ProfileWizardParser::stringToInt(QStringLiteral("3a")), 0);
    EXPECT_EQ(ProfileWizardParser::stringToInt(QStringLiteral("0x10")), 0);
}

// The shipped definition gives every section of both kinds a content step with inputs that use
// the names the wizard knows, typed by their item.
TEST_F(ProfileWizardParserTest, TheShippedDefinitionHasEverySectionOfBothKinds)
{
    const struct {
        QString kind;
        std::vector<int> sections;
    } kinds[] = {
        {QStringLiteral("ProfessorProfile"), {20, 21, 22, 23}},
        {QStringLiteral("LectureProfile"), {0, 1, 2, 3, 4}},
    };
    for (const auto& kind : kinds) {
        WizardStepList list;
        // Without a path the parser reads the shipped definition.
        ProfileWizardParser parser(list, kind.kind);
        QCoro::waitFor(parser.go());
        std::vector<int> sections;
        for (const WizardStep& step : list.steps()) {
            if (!step.top)
                continue;
            sections.push_back(step.id);
            // A section's inputs are not in its top step but in the step that its next names.
            const WizardStep* content = list.findStep(step.next);
            ASSERT_NE(content, nullptr) << step.id;
            ASSERT_FALSE(content->inputs.empty()) << step.id;
            for (const WizardInput& input : content->inputs) {
                const bool time = input.target == QStringLiteral("MaxDailyStayItem");
                EXPECT_EQ(input.type, time ? WizardInputType::time : WizardInputType::integer);
                EXPECT_TRUE(input.val.has_value());
            }
        }
        // Compares the order as well as the ids, so moving a section in the definition fails here.
        EXPECT_EQ(sections, kind.sections) << kind.kind.toStdString();
    }
}

}  // namespace
