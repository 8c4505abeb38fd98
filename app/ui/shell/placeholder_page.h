#pragma once

#include "ui/components/record_page.h"

namespace toravel {

class AppBar;

// A page whose screen is still to come: its bar and title only. A root page (of a tab or a
// space) ends its bar with the workspace's actions.
class PlaceholderPage : public Page {
    Q_OBJECT
public:
    PlaceholderPage(
        PageContext context, const QString &title, bool root = false, QWidget *parent = nullptr);

    AppBar *bar() const { return _bar; }

protected:
    void refresh() override { }

private:
    AppBar *_bar;
};

// The page of a record whose screen is still to come: the record's title, kept up to date,
// and the sentence of a record gone. A root page ends its bar with the workspace's actions.
class RecordPlaceholder : public RecordPage {
    Q_OBJECT
public:
    RecordPlaceholder(PageContext context, const QString &recordId, bool root = false,
        QString goneSentence = goneText(), QWidget *parent = nullptr);

protected:
    void refreshRecord(const Entity &record) override;
};

} // namespace toravel
