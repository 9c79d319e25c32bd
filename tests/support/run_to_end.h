// Runs the outside programs the output checks use (python3, soffice) to their end, failing the
// test with the program's error output when it does not end well.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace kt::test {

// The program's standard output; a failure naming the program when it fails or hangs.
inline QByteArray runToEnd(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(120'000);
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Has soffice write every sheet of the workbook as "<name>-<sheet>.csv" into the folder, with a
// private profile under it.
inline void convertSheetsToCsv(const QString& soffice, const QString& workbook, const QString& folder)
{
    runToEnd(soffice,
        {QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/profile"),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"),
            QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
            QStringLiteral("--outdir"), folder, workbook});
}

// Has soffice save the workbook in another format ("fods", "pdf") into the folder, as
// "<name>.<format>", with a private profile under the folder.
inline void convertWorkbook(
    const QString& soffice, const QString& workbook, const QString& format, const QString& folder)
{
    runToEnd(soffice,
        {QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/profile"),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), folder,
            workbook});
}

}  // namespace kt::test
