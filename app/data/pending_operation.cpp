#include "data/pending_operation.h"

#include "data/vault_cipher.h"

namespace toravel {

PendingOperation::PendingOperation(QByteArray text)
    : _text(std::move(text))
{
    if (const auto status = topLevelString(_text, "status")) {
        _waiting = *status == "pending";
        return;
    }
    // Not found by the quick look (an escape, another shape): the parsed form decides.
    const OperationPtr &parsed = map();
    _waiting = parsed && parsed->value("status", Json()) == "pending";
}

const OperationPtr &PendingOperation::map() const
{
    if (!_map) {
        try {
            _map = std::make_shared<const Json>(VaultCipher::mapOf(_text));
        } catch (const FormatError &) {
            _map = OperationPtr();
        }
        // Parsed once: the text is not needed any more.
        _text = QByteArray();
    }
    return *_map;
}

} // namespace toravel
