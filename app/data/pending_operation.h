#pragma once

#include "core/json.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace toravel {

// A pending sync operation as the controller holds it: shared read-only between reads, so that
// a row unchanged since the last read keeps the very map parsed then.
using OperationPtr = std::shared_ptr<const Json>;

// A pending operation as read from the vault. A household that worked offline holds one per
// record, each carrying the whole record: only its status is read at once (the sync status
// counts them), the rest is parsed the first time someone asks for it.
class PendingOperation {
public:
    // `text` is the deciphered JSON object of the operation.
    explicit PendingOperation(QByteArray text);

    // Whether it still waits to be sent, as opposed to turned back by the server.
    bool waiting() const { return _waiting; }
    // The parsed operation; null when its text is not the object it claims to be.
    const OperationPtr &map() const;

private:
    mutable QByteArray _text;
    bool _waiting = false;
    mutable std::optional<OperationPtr> _map;
};

using PendingOperationPtr = std::shared_ptr<const PendingOperation>;

} // namespace toravel
