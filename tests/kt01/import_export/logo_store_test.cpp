/*
 * Exercises the logo store against real files in a temporary directory that is removed after each
 * test. The tests write images or plain bytes, then pass paths to resolve, which loads and checks
 * a logo, to locate, which works out its path, or to store, which copies a picked image into the
 * logos folder. A name returned by store can be passed to resolve, or back to store to replace
 * that logo. Captured console lines show whether a refusal was reported or a path was quietly
 * taken as no logo.
 */
#include "kt01/import_export/logo_store.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class LogoStoreTest : public ::testing::Test {
protected:
    QString folder() const { return QDir(dir.path()).filePath("logos"); }
    QString elsewhere(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Creates the parent folders first, since QFile does not. ASSERT_TRUE needs a void function
    // and leaves just this helper when it fails, not the calling test.
    static void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The content is PNG whatever suffix the path has, so a test can give a file a name that
    // disagrees with its format.
    static void writeImage(const QString& path, QSize size, QColor colour = Qt::red)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path, "PNG"));
    }
    // A file that cannot be opened reads as empty, the same as a file with no content.
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Must stay declared before the store: members are initialised in this order, and folder()
    // reads the directory's path.
    QTemporaryDir dir;
    LogoStore logos{folder()};
    test::ConsoleCapture console;
};

TEST_F(LogoStoreTest, APngInTheLogosFolderAndAnAbsolutePathAreAccepted)
{
    writeImage(QDir(folder()).filePath("crest.png"), QSize(40, 20));
    const auto logo = logos.resolve(QStringLiteral("crest.png"));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->image.size(), QSize(40, 20));
    EXPECT_EQ(logo->format, QByteArray("png"));
    EXPECT_EQ(logo->path, QDir(folder()).filePath("crest.png"));
    EXPECT_EQ(logo->bytes, bytesOf(logo->path));

    // A foreign document's path is taken under the same checks.
    const QString foreign = elsewhere("imported/Crest.JPG");
    // 8192 pixels is the longest side accepted; the refusal test below uses 8193. The file also
    // holds PNG data under a JPG name.
    writeImage(foreign, QSize(8192, 3));
    ASSERT_TRUE(logos.resolve(foreign));
    EXPECT_EQ(logos.resolve(foreign)->image.size(), QSize(8192, 3));
    EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join("\n").toStdString();

    // A null or empty path means that no logo was chosen, so it gives none without a warning.
    EXPECT_FALSE(logos.resolve(std::nullopt));
    EXPECT_FALSE(logos.resolve(QString()));
    EXPECT_TRUE(console.lines().isEmpty());
}

TEST_F(LogoStoreTest, EveryRefusalGivesNoLogoAndAWarning)
{
    // A valid image just outside the logos folder. Both "../x" and "logos/../../x" would reach it
    // from there, so those cases can be refused for their path alone, not for a missing or broken
    // file.
    writeImage(elsewhere("x"), QSize(4, 4));
    writeImage(QDir(folder()).filePath("wide.png"), QSize(8193, 1));
    writeImage(QDir(folder()).filePath("tall.png"), QSize(1, 8193));
    writeBytes(QDir(folder()).filePath("notes.png"), "these are notes, not a picture");
    // A picture whose pixels do not compress away, cut after its header.
    QImage noisy(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < noisy.height(); ++y) {
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
    }
    ASSERT_TRUE(noisy.save(elsewhere("noisy.png"), "PNG"));
    QByteArray truncated = bytesOf(elsewhere("noisy.png"));
    // Half the file keeps the header intact, so it is still recognised as an image and fails
    // later, at decoding, with a different warning from the one for notes.png.
    truncated.chop(truncated.size() / 2);
    writeBytes(QDir(folder()).filePath("truncated.png"), truncated);
    QByteArray huge = bytesOf(elsewhere("x"));
    // Starts as a valid PNG and passes the limit by exactly that picture's size, so the size is
    // what rules it out.
    huge.append(QByteArray(LogoStore::kMaxFileBytes, '\0'));
    writeBytes(QDir(folder()).filePath("huge.png"), huge);
    QDir().mkpath(QDir(folder()).filePath("folder.png"));

    const struct {
        QString logoPath;
        QString warning;
    } cases[] = {
        {"../x", "The logo path is not absolute: ../x"},
        {"logos/../../x", "The logo path is not absolute"},
        {"..", "The logo is not a file name: .."},
        {"missing.png", "Logo file not found: "},
        {"notes.png", "The logo is not an image: "},
        {"truncated.png", "The logo cannot be decoded"},
        {"wide.png", "The logo is larger than 8192 pixels a side: "},
        {"tall.png", "The logo is larger than 8192 pixels a side: "},
        {"huge.png", "The logo is larger than 10 MB: "},
        {"folder.png", "The logo is not a file: "},
        {elsewhere("missing.png"), "Logo file not found: "},
    };
    for (const auto& c : cases) {
        // Drops the previous case's warning so that the count of one below belongs to this case.
        console.clear();
        EXPECT_FALSE(logos.resolve(c.logoPath)) << c.logoPath.toStdString();
        ASSERT_EQ(console.lines().size(), 1) << c.logoPath.toStdString();
        // A prefix is compared because several warnings go on with text the table leaves out, such
        // as a path in the temporary directory.
        EXPECT_TRUE(console.lines().first().startsWith("[LogoStore] Warning: No logo: " + c.warning))
            << console.lines().first().toStdString();
    }
}

TEST_F(LogoStoreTest, LocatingNamesTheFileWithoutReadingIt)
{
    test::ConsoleCapture console;
    // A bare name is placed in the logos folder even though no such file exists; an absolute path
    // is kept, with its ".." steps folded away.
    EXPECT_EQ(logos.locate(QStringLiteral("missing.png")), QDir(folder()).filePath("missing.png"));
    EXPECT_EQ(logos.locate(elsewhere("a/../b.png")), elsewhere("b.png"));
    EXPECT_FALSE(logos.locate(std::nullopt));
    EXPECT_FALSE(logos.locate(QString()));
    EXPECT_TRUE(console.lines().isEmpty());
}

TEST_F(LogoStoreTest, LocatingANameNoLogoCanHaveFindsNoneAndSaysWhy)
{
    test::ConsoleCapture console;
    const struct {
        const char* logoPath;
        const char* warning;
    } cases[] = {
        {"..", "The logo is not a file name: .."},
        {"../x", "The logo path is not absolute: ../x"},
        {"logos/x.png", "The logo path is not absolute: logos/x.png"},
    };
    for (const auto& c : cases) {
        console.clear();
        EXPECT_FALSE(logos.locate(QString::fromLatin1(c.logoPath))) << c.logoPath;
        // These warnings quote the path just as it was given, so the whole line can be compared.
        EXPECT_EQ(console.lines(), QStringList{QStringLiteral("[LogoStore] Warning: No logo: ") + c.warning})
            << console.lines().join(u'\n').toStdString();
    }
}

TEST_F(LogoStoreTest, StoringCopiesTheImageUnderANameOfItsOwnAndStoringAgainReplacesIt)
{
    const QString picked = elsewhere("picked/Crest.PNG");
    writeImage(picked, QSize(10, 10), Qt::red);
    const QString first = logos.store(picked, 7, std::nullopt);
    // The name joins the school id, twelve hex digits and the picked file's suffix in its own
    // case.
    EXPECT_TRUE(QRegularExpression("^school_7_[0-9a-f]{12}\\.PNG$").match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(bytesOf(QDir(folder()).filePath(first)), bytesOf(picked));
    ASSERT_TRUE(logos.resolve(first));

    // Another document's school 7 gets a file of its own.
    const QString otherDocument = logos.store(picked, 7, std::nullopt);
    EXPECT_NE(otherDocument, first);

    writeImage(picked, QSize(12, 12), Qt::blue);
    // Passing the earlier name back keeps it and overwrites its file, so the logo grows to 12 by
    // 12 while the other document's copy stays at 10 by 10.
    EXPECT_EQ(logos.store(picked, 7, first), first);
    EXPECT_EQ(logos.resolve(first)->image.size(), QSize(12, 12));
    EXPECT_EQ(logos.resolve(otherDocument)->image.size(), QSize(10, 10));

    // The part is taken over only from this school's stored logo.
    EXPECT_NE(logos.store(picked, 8, first).section('_', 2), first.section('_', 2));
    EXPECT_NE(logos.store(picked, 7, QStringLiteral("/elsewhere/") + first), first);

    // Without a safe suffix the detected format names the file.
    const QString bare = elsewhere("crest");
    writeImage(bare, QSize(3, 3));
    EXPECT_TRUE(logos.store(bare, 7, std::nullopt).endsWith(".png"));
}

TEST_F(LogoStoreTest, ARefusedImageIsNotStored)
{
    const QString notes = elsewhere("notes.png");
    writeBytes(notes, "not a picture");
    // Unreadable content and a missing file raise different exceptions, and neither may leave a
    // file behind in the logos folder.
    EXPECT_THROW(logos.store(notes, 7, std::nullopt), FormatException);
    EXPECT_THROW(logos.store(elsewhere("missing.png"), 7, std::nullopt), FileSystemException);
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace kt
