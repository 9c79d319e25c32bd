// The school logos of every document: image files kept in one "logos" folder of the application's
// data folder, and the one check every reader of a logo goes through. A document keeps only the
// file name (School::logoPath); documents read from foreign files may carry a whole path instead.
// Either way a logo is used only once it is a regular file of at most 10 MB that decodes as an
// image of at most 8,192 pixels a side; anything else means no logo and a warning line. A store
// is a small value; nothing is shared between stores but the folder.
//
//     const LogoStore logos = LogoStore::applicationStore();
//     school.setLogoPath(logos.store(pickedFile, school.id, school.logoPath()));   // the school panel
//     if (const auto logo = logos.resolve(school.logoPath())) draw(logo->image);   // an export
#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kt {

// A logo that passed the checks: its file, the bytes read from it (write these, not the file
// again) and the decoded image.
struct ResolvedLogo {
    QString path;
    QByteArray bytes;
    QImage image;
    // The decoder's name of the format found in the bytes ("png", "jpeg", "svg", ...), whatever
    // the file's suffix says.
    QByteArray format;
};

class LogoStore {
public:
    static constexpr qint64 kMaxFileBytes = 10LL * 1024 * 1024;
    static constexpr int kMaxSide = 8192;

    // The store in "<application data folder>/logos".
    static LogoStore applicationStore();
    // A store in that folder (created on the first store).
    explicit LogoStore(QString folder);

    const QString& folder() const { return m_folder; }

    // Checks the image at `sourcePath` and copies it into the folder (atomically), returning the
    // file name to keep as the school's logo path: "school_<schoolId>_<part>.<suffix>". The part
    // tells documents apart (school ids repeat across documents): it is taken over from
    // `currentLogo` when that is a logo this store made for the same school id, so storing again
    // with the same suffix replaces the earlier file; otherwise it is new and random. The suffix
    // is the source's, case kept ("school_7_3fa9c0d2b1e4.PNG"), or the detected format when the
    // source has none that is safe. Raises FormatException when the file is no image within the
    // caps, FileSystemException when it cannot be read or the copy cannot be written.
    QString store(const QString& sourcePath, qint64 schoolId, const std::optional<QString>& currentLogo) const;

    // The logo a document names, checked. A bare file name is looked up in the folder; a path is
    // taken only when it is absolute (a relative path such as "../x" is refused). None and the
    // empty text give no logo silently; every refusal gives no logo and logs a warning with the
    // reason.
    std::optional<ResolvedLogo> resolve(const std::optional<QString>& logoPath) const;
    // The file resolve would read for the name, without reading it: none for none, the empty
    // text and the names resolve refuses. Silent; it does not look at the file.
    std::optional<QString> locate(const std::optional<QString>& logoPath) const;

private:
    QString m_folder;
};

}  // namespace kt
