#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

namespace toravel {

// Opens an address in the application the desktop chose for its scheme.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // False when nothing handles the scheme or the opening failed, so the caller can fall
    // back (a telephone number is copied instead).
    virtual QCoro::Task<bool> open(QUrl url) = 0;
};

} // namespace toravel
