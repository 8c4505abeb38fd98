#pragma once

#include "core/json.h"
#include "ui/components/page_section.h"
#include "ui/components/section.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace toravel {

class RebuiltColumn;
class SystemGoogleAuth;

// "Google": which Google account signs the user in, and the calendar of the current household,
// linked, synchronised or unlinked by the server on the user's request. The status is read
// once when the card is first shown, then replaced by the answer of each action.
class GoogleSection : public Section, public PageSection {
    Q_OBJECT
public:
    explicit GoogleSection(PageContext context, QWidget *parent = nullptr);
    ~GoogleSection() override;

    // The calendar line of a status.
    static QString calendarText(const Json &status, const QDateTime &now);

    bool loading() const { return _loading; }
    bool busy() const { return _busy; }
    bool linking() const { return _linking; }
    const std::optional<Json> &status() const { return _status; }
    const std::optional<QString> &error() const { return _error; }

    QCoro::Task<> load();
    QCoro::Task<> linkCalendar();
    // Shows the status as last read, or what keeps it from showing.
    void refresh() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Runs an action of the server; its answer becomes the status shown.
    QCoro::Task<> ask(std::function<QCoro::Task<Json>()> action, bool google = false);
    QCoro::Task<> disconnect();
    SystemGoogleAuth &auth();

    std::unique_ptr<SystemGoogleAuth> _auth;
    std::optional<Json> _status;
    std::optional<QString> _error;
    bool _loading = true;
    bool _started = false;
    bool _busy = false;
    bool _linking = false;
    RebuiltColumn *_rows;
};

} // namespace toravel
