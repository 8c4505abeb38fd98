#pragma once

#include "design.h"

#include <QPointer>
#include <QString>
#include <QToolButton>

#include <optional>

namespace toravel {

class Navigation;
class OrvoController;

// Whether the account's changes have reached the server, in one word or two: in the sidebar
// (wide) and in the app bar of the tab root pages on narrow windows (compact). Empty and of
// no size when all is sent. A click opens the settings.
class SyncStatus : public QToolButton {
    Q_OBJECT
public:
    struct Description {
        QString icon;
        QString text;
        QColor color;
    };

    SyncStatus(const OrvoController &controller, Navigation &navigation, bool wide,
        QWidget *parent = nullptr);

    // The first rule that holds: the demonstration; an operation or an upload that needs the
    // user, or a refused session; a failed pass; pending operations; else nothing.
    static std::optional<Description> describe(
        const OrvoController &controller, const Palette &palette);
    // The compact wording of a described text.
    static QString compact(const QString &text);

    // Reads the controller again.
    void rebuild();

protected:
    void changeEvent(QEvent *event) override;

private:
    // A status waiting for its deletion can outlive the account.
    QPointer<const OrvoController> _controller;
    Navigation *_navigation; // the workspace, which outlives its statuses
    bool _wide;
};

} // namespace toravel
