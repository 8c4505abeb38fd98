#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

namespace toravel {

// One running Toravel per user: a second launch would open the same vaults twice. The first
// instance holds a lock file and listens on a local socket; a later one only asks it to
// show its window and leaves.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // directory: where the lock and the socket live (the user's runtime directory).
    explicit SingleInstance(const QString &directory, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first: it then listens for later launches. False when
    // another instance runs; it has been asked to raise its window.
    bool claim();

Q_SIGNALS:
    // A later launch asked this instance to come to the front.
    void activationRequested();

private:
    bool notifyRunning() const;

    QString _lockPath;
    QString _socketPath;
    QLockFile _lock;
    std::unique_ptr<QLocalServer> _server;
};

} // namespace toravel
