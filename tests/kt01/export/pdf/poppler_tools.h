// Runs the poppler command-line tools (pdfinfo, pdftotext, pdffonts, pdftoppm) on written PDFs,
// for the tests that check what a reader of the file sees. The tools only check output: a test
// that needs them skips with a message when they are not installed (package poppler-utils).
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <vector>

#include <gtest/gtest.h>

namespace kt::test {

inline bool popplerAvailable()
{
    for (const char* tool : {"pdfinfo", "pdftotext", "pdffonts", "pdftoppm"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    }
    return true;
}

#define KT_REQUIRE_POPPLER()                                                                                           \
    if (!::kt::test::popplerAvailable())                                                                               \
    GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext, pdffonts, pdftoppm) is not installed"

// The tool's standard output; the test fails when the tool does not end successfully.
inline QString runPoppler(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    const bool finished = process.waitForFinished(30000);
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The number of pages pdfinfo reads in the file, or -1 when it names none.
inline int pageCount(const QString& path)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)\\n")).match(runPoppler(QStringLiteral("pdfinfo"), {path}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Each word of the file with its page (from 1) and its height in points, as pdftotext reads them.
struct PrintedWord {
    int page = 0;
    QString text;
    double height = 0;
};

inline std::vector<PrintedWord> printedWords(const QString& path)
{
    const QString html = runPoppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression kWord(
        QStringLiteral(R"re(<page |<word xMin="[^"]*" yMin="([^"]*)" xMax="[^"]*" yMax="([^"]*)">([^<]*)</word>)re"));
    std::vector<PrintedWord> words;
    int page = 0;
    for (const QRegularExpressionMatch& match : kWord.globalMatch(html)) {
        if (match.captured(0).startsWith(QLatin1String("<page")))
            ++page;
        else
            words.push_back({page, match.captured(3), match.captured(2).toDouble() - match.captured(1).toDouble()});
    }
    return words;
}

}  // namespace kt::test
