#pragma once

#include "platform/url_opener.h"

#include <QString>

namespace toravel {

// Opens addresses with the desktop's chosen application. Web and mail addresses always have
// one; for any other scheme ("tel:" above all) the desktop is asked first, because Qt reports
// success for a scheme nothing handles, and the caller's fallback would then never run.
class DesktopUrlOpener final : public UrlOpener {
public:
    QCoro::Task<bool> open(QUrl url) override;

    // Whether the desktop names a default application for the scheme
    // (`xdg-mime query default x-scheme-handler/<scheme>`); false without xdg-mime.
    static QCoro::Task<bool> hasHandler(QString scheme);

    // A scheme as RFC 3986 spells it, in lower case: safe to put in a MIME type name.
    static bool isSchemeName(const QString &scheme);
};

} // namespace toravel
