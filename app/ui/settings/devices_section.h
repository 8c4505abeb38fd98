#pragma once

#include "core/json.h"

#include "ui/components/section.h"
#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <optional>

namespace toravel {

class RebuiltColumn;

// "Appareils connectés": the account's sessions on the server, one per signed-in device, with
// the way to end another device's session. Read from the server when first shown and on
// "Actualiser"; nothing of it is kept on the device. A failed refresh leaves the last list.
class DevicesSection : public Section {
    Q_OBJECT
public:
    struct Services {
        std::function<QCoro::Task<QList<Json>>()> devices;
        std::function<QCoro::Task<void>(QString id)> signOut;
        std::function<QDateTime()> now; // the page's clock; required
    };

    explicit DevicesSection(Services services, QWidget *parent = nullptr);

    // Reads the sessions again.
    QCoro::Task<> load();

    // The line under a session's name: "Cet appareil", or when it was last used and signed in.
    static QString subtitle(const Json &session, const QDateTime &now);
    // The icon of a session's platform.
    static QString iconOf(const QString &platform);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QCoro::Task<> signOut(Json session);

    Services _services;
    std::optional<QList<Json>> _sessions;
    std::optional<QString> _error;
    bool _loading = false;
    RebuiltColumn *_rows;
};

} // namespace toravel
