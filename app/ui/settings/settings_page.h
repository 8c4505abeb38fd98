#pragma once

#include "ui/components/page.h"

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

namespace toravel {

class Avatar;

// The settings and account actions of an open account. For now it holds the account card and
// the way out under it (lock, or leave the demonstration); the other sections come with their
// screens.
class SettingsPage : public Page {
    Q_OBJECT
public:
    explicit SettingsPage(PageContext context, QWidget *parent = nullptr);

protected:
    void refresh() override;

private:
    Avatar *_avatar;
    QLabel *_name;
    QLabel *_subtitle;
};

} // namespace toravel
