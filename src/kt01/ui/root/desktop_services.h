// What the application asks of the desktop beyond its own windows: opening an address in the
// user's browser (or a folder in the file manager, as a file:// address) and putting text on the
// clipboard. Dialogs take a DesktopServices& so tests can hand them a recording fake
// (tests/kt01/ui/support/recording_desktop_services.h); KestruneApp owns the Qt one and passes it
// to the dialogs it registers.
#pragma once

class QString;
class QUrl;

namespace kt {

class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    // Hands the address to the desktop; false when the desktop could not open it. The caller
    // decides which addresses may be opened (an address from the network only on the user's
    // click, and only https).
    virtual bool openUrl(const QUrl& url) = 0;
    // Replaces the clipboard's text.
    virtual void setClipboardText(const QString& text) = 0;
};

// The desktop through Qt: QDesktopServices and the application's clipboard.
class QtDesktopServices : public DesktopServices {
public:
    bool openUrl(const QUrl& url) override;
    void setClipboardText(const QString& text) override;
};

}  // namespace kt
