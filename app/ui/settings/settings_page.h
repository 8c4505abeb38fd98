#pragma once

#include <QWidget>

namespace toravel {

class Workspace;

// The settings and account actions of an open account. For now it holds the account card and
// the way out (lock, or leave the demonstration); the other sections come with their screens.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(Workspace &workspace, QWidget *parent = nullptr);
};

} // namespace toravel
