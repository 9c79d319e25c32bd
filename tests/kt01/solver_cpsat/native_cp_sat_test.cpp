/*
 * Tests the path from a program folder to a registered solver engine, and the collecting of
 * license texts. Lookup picks a shim path, loading turns it into an executor or a logged refusal,
 * and registration hands the executor to the selector; each stage is checked separately and then
 * through the whole chain. Copies of small fake shims stand in a temporary folder, so no real
 * solver is needed. Console output is compared as well as results, which makes the log wording
 * part of what is tested.
 */
#include "kt01/solver_cpsat/native_cp_sat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "kt01/solver_cpsat/ffi_cp_sat_executor.h"
#include "kt01/solver_cpsat/solver_engine_selector.h"
#include "kt01/utils/license_registry.h"
#include "support/console_capture.h"
#include "wait_for_task.h"

namespace kt {
namespace {

const QString kNoLibraryLine = QStringLiteral("[CPSAT] no native library found — classic engine only");

// A program folder in a temporary directory, with shim copies placed where a test wants them.
class ProgramFolder {
public:
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and so cannot
    // be used in a constructor.
    ProgramFolder() { EXPECT_TRUE(m_dir.isValid()); }

    QString path() const { return m_dir.path(); }

    // The copy gets the name the lookup searches for, whatever the source file is called.
    // QFile::copy does not overwrite, so placing a second shim in the same subfolder fails the
    // test.
    QString placeShim(const QString& subfolder, const QString& source = QStringLiteral(KT_FAKE_KTSOLVER))
    {
        const QString folder = subfolder.isEmpty() ? path() : path() + QLatin1Char('/') + subfolder;
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString target = folder + QLatin1Char('/') + nativeShimFileName();
        EXPECT_TRUE(QFile::copy(source, target));
        return target;
    }

private:
    // Deletes the folder and its shims on destruction. Tests declare ProgramFolder first, so
    // locals are destroyed in reverse order and the selector and executor go before the files do.
    QTemporaryDir m_dir;
};

TEST(ResolveLibraryPath, FindsTheCandidatesInOrder)
{
    struct Case {
        const char* name;
        QStringList placed;  // subfolders holding a copy ("" is the program's own folder)
        // nullopt means nothing may be found, while an empty string means the program's own
        // folder; the two must not be merged.
        std::optional<QString> expectedSubfolder;
    };
    // The "both" row places the lib copy first and still expects the one beside the program, so
    // the order of creation does not decide the winner.
    const Case cases[] = {
        {"only in lib", {QStringLiteral("lib")}, QStringLiteral("lib")},
        {"only beside", {QString()}, QString()},
        {"both: beside wins", {QStringLiteral("lib"), QString()}, QString()},
        {"none", {}, std::nullopt},
        {"elsewhere only", {QStringLiteral("plugins")}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder program;
        for (const QString& subfolder : c.placed)
            program.placeShim(subfolder);
        const std::optional<QString> resolved = resolveLibraryPath(program.path());
        if (!c.expectedSubfolder) {
            EXPECT_FALSE(resolved.has_value());
            continue;
        }
        // The empty subfolder is handled apart to avoid a doubled slash: "lib" gives
        // path/lib/name, the empty one path/name.
        const QString expected = c.expectedSubfolder->isEmpty()
            ? program.path() + QLatin1Char('/') + nativeShimFileName()
            : program.path() + QLatin1Char('/') + *c.expectedSubfolder + QLatin1Char('/') + nativeShimFileName();
        EXPECT_EQ(resolved, std::optional<QString>(expected));
    }
}

TEST(ResolveLibraryPath, IgnoresRelativeAndEmptyFolders)
{
    EXPECT_FALSE(resolveLibraryPath(QString()).has_value());
    EXPECT_FALSE(resolveLibraryPath(QStringLiteral("relative/folder")).has_value());
}

TEST(ResolveLibraryPath, AFolderNamedLikeTheShimIsNoCandidate)
{
    ProgramFolder program;
    // The directory sits exactly where a shim beside the program would be, so a lookup that only
    // asked whether the path exists would accept it.
    ASSERT_TRUE(QDir().mkpath(program.path() + QLatin1Char('/') + nativeShimFileName()));
    EXPECT_FALSE(resolveLibraryPath(program.path()).has_value());
}

TEST(RegisterNativeCpSat, RegistersTheShimFoundInLib)
{
    ProgramFolder program;
    const QString shim = program.placeShim(QStringLiteral("lib"));
    SolverEngineSelector selector;
    // Capturing has to begin before the registration call, or its lines would be missed.
    test::ConsoleCapture console;

    registerNativeCpSat(program.path(), selector);

    // The cast gives null both for an absent executor and for one of another type, so the
    // assertion must stop the test before the pointer is used.
    const auto executor = std::dynamic_pointer_cast<FfiCpSatExecutor>(selector.executor());
    ASSERT_TRUE(executor);
    EXPECT_EQ(executor->libraryPath(), shim);
    EXPECT_EQ(executor->name(), QStringLiteral("ffi"));
    // The whole list is compared, so an extra line or a swapped order fails: loading reports
    // first, registration second.
    EXPECT_EQ(console.lines(),
        (QStringList{QStringLiteral("[CPSAT] native shim loaded: fake 1.0 (%1)").arg(shim),
            QStringLiteral("[CPSAT] native engine registered: ") + shim}));
}

TEST(RegisterNativeCpSat, WithoutAShimLogsAndRegistersNothing)
{
    ProgramFolder program;
    SolverEngineSelector selector;
    test::ConsoleCapture console;

    registerNativeCpSat(program.path(), selector);

    EXPECT_FALSE(selector.executor());
    EXPECT_EQ(console.lines(), QStringList{kNoLibraryLine});
}

TEST(RegisterNativeCpSat, AShimWithoutVersionGivesNoEngine)
{
    ProgramFolder program;
    // This shim carries the normal file name and is found by the lookup, so the refusal comes from
    // the loading step and not from a missing file.
    const QString shim = program.placeShim(QString(), QStringLiteral(KT_FAKE_KTSOLVER_WITHOUT_VERSION));
    SolverEngineSelector selector;
    test::ConsoleCapture console;

    registerNativeCpSat(program.path(), selector);

    EXPECT_FALSE(selector.executor());
    // Fatal, because front() on an empty list is undefined behaviour.
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines().front().startsWith(QStringLiteral("[CPSAT] native shim unavailable (%1): ").arg(shim)))
        << console.lines().front().toStdString();
    EXPECT_TRUE(console.lines().front().contains(QStringLiteral("ktsolver_version")));
}

TEST(FfiCpSatExecutorTryCreate, RefusesWhatCannotBeLoaded)
{
    ProgramFolder program;
    QFile notALibrary(program.path() + QStringLiteral("/libktsolver.so"));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("not an ELF file");
    // Closing flushes the buffered text, so the loader meets a file with content that is not a
    // library.
    notALibrary.close();

    // Three different refusals: a bare name without a folder, an absolute path to no file, and an
    // existing file that is not a library.
    const QString cases[] = {
        QStringLiteral("libktsolver.so"), program.path() + QStringLiteral("/missing.so"), notALibrary.fileName()};
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        // A new capture for each path keeps the count at one line per attempt.
        test::ConsoleCapture console;
        EXPECT_FALSE(FfiCpSatExecutor::tryCreate(path));
        ASSERT_EQ(console.lines().size(), 1);
        EXPECT_TRUE(
            console.lines().front().startsWith(QStringLiteral("[CPSAT] native shim unavailable (%1): ").arg(path)));
    }
}

TEST(RegisterNativeSolverLicenses, ListsTheShipsComponentsWithTheirTexts)
{
    LicenseRegistry registry;
    registerNativeSolverLicenses(registry);

    // licenses() is a coroutine task; the helper waits for it and returns its result, so the
    // checks below can be ordinary code.
    const QList<LicenseEntry> entries = test::waitForTask(registry.licenses());

    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].packages, QStringList{QStringLiteral("CaDiCaL")});
    EXPECT_EQ(entries[1].packages, QStringList{QStringLiteral("Protocol Buffers")});
    EXPECT_TRUE(entries[0].text.contains(QStringLiteral("Armin Biere")));
    EXPECT_TRUE(entries[0].text.contains(QStringLiteral("Permission is hereby granted")));
    EXPECT_TRUE(entries[1].text.contains(QStringLiteral("Google Inc.")));
    EXPECT_TRUE(entries[1].text.contains(QStringLiteral("\nmodification, are permitted")));  // line breaks kept
}

TEST(LicenseRegistry, CollectsSourcesInRegistrationOrderEachTimeItIsAsked)
{
    LicenseRegistry registry;
    int asked = 0;
    // The captured reference lives in the lambda object, not in the coroutine frame, so the
    // registered lambda must outlive each task it starts.
    registry.addLicense([&]() -> QCoro::Task<QList<LicenseEntry>> {
        ++asked;
        co_return QList<LicenseEntry>{{{QStringLiteral("first")}, QStringLiteral("a")}};
    });
    // Returns two entries, so one source may add several: 1 + 2 gives the three expected below,
    // with "c" at index 2.
    registry.addLicense([]() -> QCoro::Task<QList<LicenseEntry>> {
        co_return QList<LicenseEntry>{
            {{QStringLiteral("second")}, QStringLiteral("b")}, {{QStringLiteral("third")}, QStringLiteral("c")}};
    });

    // The second round shows that sources are asked again: a cached list would leave the counter
    // at 1 when round is 2.
    for (int round = 1; round <= 2; ++round) {
        const QList<LicenseEntry> entries = test::waitForTask(registry.licenses());
        ASSERT_EQ(entries.size(), 3);
        EXPECT_EQ(entries[0].packages.front(), QStringLiteral("first"));
        EXPECT_EQ(entries[2].text, QStringLiteral("c"));
        EXPECT_EQ(asked, round);
    }
}

}  // namespace
}  // namespace kt
