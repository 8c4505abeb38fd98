#pragma once

#include "core/documents.h"
#include "core/json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace toravel {

// An invitation as `invite` yields it: the link exists only for a server reached over https,
// otherwise the code alone is given.
struct Invitation {
    std::optional<QString> link;
    QString token;
};

// The invitation token held in a pasted text or a received link: the text trimmed and
// lower-cased, then its first run of 48 hexadecimal digits; nothing when there is none.
std::optional<QString> invitationToken(const QString &text);

// True for a token as the server makes it: exactly 48 lower-case hexadecimal digits.
bool isInvitationToken(const QString &token);

// The server's origin + "/rejoindre#" + token, only for an https server; nothing otherwise.
std::optional<QString> invitationLink(const QString &server, const QString &token);

// An item the system hands to the application: an invitation token (the other fields then
// empty) or a document with its bytes, or the reason it could not be read (tooLarge or
// unreadable). The type is that of the content, empty when it is none of the accepted ones.
struct Received {
    std::optional<QString> token;
    QString name;
    QString mimeType;
    std::optional<QByteArray> bytes;
    std::optional<documents::Refusal> error;
};

// What the system hands to the application, and this device as the server is told of it.
// The workspace listens to `changed` and drains the inbox with `takeAll`.
class SystemBridge : public QObject {
    Q_OBJECT

public:
    static SystemBridge &instance();

    static const QList<Received> &inbox();
    // Adds an item and notifies.
    static void receive(Received item);
    // Yields the inbox and empties it; notifies when it held something.
    static QList<Received> takeAll();
    // {"name": the host name, "platform": this system's platform name}, in this order.
    static QCoro::Task<Json> device();

Q_SIGNALS:
    void changed();

private:
    SystemBridge() = default;

    QList<Received> _inbox;
};

} // namespace toravel
