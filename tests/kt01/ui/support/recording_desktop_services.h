// A desktop for the dialog tests: remembers every address opened and every text put on the
// clipboard instead of reaching the real desktop, and refuses addresses on request.
#pragma once

#include <vector>

#include <QStringList>
#include <QUrl>

#include "kt01/ui/root/desktop_services.h"

namespace kt::test {

class RecordingDesktopServices : public DesktopServices {
public:
    bool openUrl(const QUrl& url) override
    {
        openedUrls.push_back(url);
        return !refuseUrls;
    }
    void setClipboardText(const QString& text) override { clipboardTexts << text; }

    std::vector<QUrl> openedUrls;
    QStringList clipboardTexts;
    // Makes openUrl answer false, as a desktop without a browser does.
    bool refuseUrls = false;
};

}  // namespace kt::test
