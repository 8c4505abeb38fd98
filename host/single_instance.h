#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>

class QLocalSocket;

namespace toravel {

// One running Toravel per user: a second launch would open the same vaults twice. The first
// instance holds a lock file and listens on a local socket; a later one passes it what it was
// launched with, asks it to show its window and leaves.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The most a later launch may pass on, encoded; a longer message is dropped whole.
    static constexpr qsizetype maxMessageBytes = 64 * 1024;

    // directory: where the lock and the socket live (the user's runtime directory).
    explicit SingleInstance(const QString &directory, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first: it then listens for later launches. False when
    // another instance runs; it has been handed `items` (in a form that does not depend on
    // this process, see launchItems) and asked to raise its window.
    bool claim(const QStringList &items = {});

Q_SIGNALS:
    // A later launch asked this instance to come to the front.
    void activationRequested();
    // What a later launch was given, never empty.
    void itemsReceived(const QStringList &items);

private:
    bool notifyRunning(const QStringList &items) const;
    void accept(QLocalSocket *socket);
    void read(QLocalSocket *socket);

    QString _lockPath;
    QString _socketPath;
    QLockFile _lock;
    std::unique_ptr<QLocalServer> _server;
};

} // namespace toravel
