#include <gtest/gtest.h>

#include <QLibrary>
#include <QMainWindow>

// The host loads App at run time by file name and calls its C entry point with its window.
TEST(AppEntry, HostCanLoadTheLibraryAndStartItInAWindow)
{
    QLibrary library(QStringLiteral(KT_LIB_DIR "/libApp.so"));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    using AppStart = int (*)(QMainWindow*);
    const auto start = reinterpret_cast<AppStart>(library.resolve("kt_app_start"));
    ASSERT_NE(start, nullptr);

    QMainWindow window;
    EXPECT_EQ(start(nullptr), 1);
    EXPECT_EQ(start(&window), 0);
    ASSERT_NE(window.centralWidget(), nullptr);
    EXPECT_STREQ(window.centralWidget()->metaObject()->className(), "kt::RootWidget");
}
