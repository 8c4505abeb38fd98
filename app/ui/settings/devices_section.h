#pragma once

#include "core/json.h"

#include "ui/components/page_section.h"
#include "ui/components/section.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <optional>

namespace toravel {

class RebuiltColumn;

// "Appareils connectés": the account's sessions on the server, one per signed-in device, with
// the way to end another device's session. Read from the server when first shown and on
// "Actualiser"; nothing of it is kept on the device. A failed refresh leaves the last list.
class DevicesSection : public Section, public PageSection {
    Q_OBJECT
public:
    explicit DevicesSection(PageContext context, QWidget *parent = nullptr);

    // Shows the sessions last read; the page's refresh leaves them, "Actualiser" reads them.
    void refresh() override;

    // Reads the sessions again.
    QCoro::Task<> load();

    // The line under a session's name: "Cet appareil", or when it was last used and signed in.
    static QString subtitle(const Json &session, const QDateTime &now);
    // The icon of a session's platform.
    static QString iconOf(const QString &platform);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> signOut(Json session);

    std::optional<QList<Json>> _sessions;
    std::optional<QString> _error;
    bool _loading = false;
    RebuiltColumn *_rows;
};

} // namespace toravel
