/*
 * Checks that Qt's own texts follow the interface language and return to English when asked or
 * when their owner is destroyed. use() reports whether a translation was found and replaces the
 * one before it; lookIn() then reads a sample text through the application's installed
 * translators.
 */
#include "kt01/services/localization/qt_translations.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kt {
namespace {

// One of Qt's own texts, as the application translates it now.
QString lookIn()
{
    return QCoreApplication::translate("QFileDialog", "Look in:");
}

// The probe is destroyed on return, which takes its German translation out again before the caller
// looks at any text.
bool translationsInstalled()
{
    QtTranslations probe;
    const bool found = probe.use(QLocale(QStringLiteral("de")));
    return found;
}

TEST(QtTranslations, FollowTheLanguageAndLeaveWithTheirOwner)
{
    if (!translationsInstalled())
        GTEST_SKIP() << "Qt's translations are not installed in " << QtTranslations::defaultFolder().toStdString();
    ASSERT_EQ(lookIn(), QStringLiteral("Look in:")) << "a translation outlived its owner";
    {
        QtTranslations translations;
        EXPECT_TRUE(translations.use(QLocale(QStringLiteral("de"))));
        const QString german = lookIn();
        EXPECT_NE(german, QStringLiteral("Look in:"));
        EXPECT_TRUE(translations.use(QLocale(QStringLiteral("fr"))));
        EXPECT_NE(lookIn(), german) << "the German translation stayed beside the French one";
        EXPECT_NE(lookIn(), QStringLiteral("Look in:"));
        // Qt ships its Portuguese for Brazil only; it serves the interface's Portuguese.
        EXPECT_TRUE(translations.use(QLocale(QStringLiteral("pt"))));
        // English yields false yet still removes the translation before it, because Qt's source
        // texts are already English. German is then loaded again so that the end of the block has
        // something to remove.
        EXPECT_FALSE(translations.use(QLocale(QStringLiteral("en"))));
        EXPECT_EQ(lookIn(), QStringLiteral("Look in:"));
        EXPECT_TRUE(translations.use(QLocale(QStringLiteral("de"))));
    }
    EXPECT_EQ(lookIn(), QStringLiteral("Look in:"));
}

// The folder given to the constructor is the one searched: German is not found there even on a
// machine where Qt's translations are installed in the default folder.
TEST(QtTranslations, AFolderWithoutTheLanguageLeavesQtEnglish)
{
    QTemporaryDir empty;
    QtTranslations translations(empty.path());
    EXPECT_FALSE(translations.use(QLocale(QStringLiteral("de"))));
    EXPECT_FALSE(translations.use(QLocale(QStringLiteral("et"))));
    EXPECT_EQ(lookIn(), QStringLiteral("Look in:"));
}

}  // namespace
}  // namespace kt
