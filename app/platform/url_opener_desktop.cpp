#include "platform/url_opener_desktop.h"

#include "core/logging.h"

#include <QCoro/QCoroProcess>
#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace toravel {

namespace {

// xdg-mime reads a few small files; a desktop that takes longer has no usable answer.
constexpr int queryTimeoutMs = 5000;

bool alwaysHandled(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto");
}

} // namespace

bool DesktopUrlOpener::isSchemeName(const QString &scheme)
{
    static const QRegularExpression name(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    return name.match(scheme).hasMatch();
}

QCoro::Task<bool> DesktopUrlOpener::hasHandler(QString scheme)
{
    if (!isSchemeName(scheme))
        co_return false;
    // Looked up first: a program that cannot start would only be noticed at the time-out.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty()) {
        qCInfo(lcPlatform) << "xdg-mime is not installed: no handler for" << scheme;
        co_return false;
    }
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.setStandardInputFile(QProcess::nullDevice());
    QStringList arguments;
    arguments << QStringLiteral("query") << QStringLiteral("default")
              << QStringLiteral("x-scheme-handler/") + scheme;
    query.start(program, arguments);
    // The wrapper is kept beside the task: the task uses it until it ends.
    auto process = qCoro(query);
    QCoro::Task<bool> finishing = process.waitForFinished(queryTimeoutMs);
    const bool finished = co_await std::move(finishing);
    if (!finished) {
        query.kill();
        query.waitForFinished(1000);
        co_return false;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        co_return false;
    co_return !query.readAllStandardOutput().trimmed().isEmpty();
}

QCoro::Task<bool> DesktopUrlOpener::open(QUrl url)
{
    if (!url.isValid())
        co_return false;
    const QString scheme = url.scheme().toLower();
    if (!isSchemeName(scheme))
        co_return false;
    if (!alwaysHandled(scheme)) {
        QCoro::Task<bool> asking = hasHandler(scheme);
        const bool handled = co_await std::move(asking);
        if (!handled)
            co_return false;
    }
    co_return QDesktopServices::openUrl(url);
}

} // namespace toravel
