#pragma once

#include "core/entity.h"
#include "ui/components/page.h"

QT_BEGIN_NAMESPACE
class QLabel;
class QStackedLayout;
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class AppBar;

// A page about one record: it holds the record's id, never the record, and looks it up at
// every refresh. When the record is missing or deleted (removed on another page or device)
// the page shows one centred sentence under its bar; after a removal confirmed on the page
// itself, the page closes.
class RecordPage : public Page {
    Q_OBJECT
public:
    // The sentence of a record gone, unless the page has its own.
    static QString goneText();

    RecordPage(PageContext context, QString recordId, QString goneSentence = goneText(),
        QWidget *parent = nullptr);

    const QString &recordId() const { return _recordId; }
    // The record as found at the last refresh; null while it is gone.
    EntityPtr record() const { return _record; }
    bool gone() const { return !_record; }
    AppBar *bar() const { return _bar; }

protected:
    // The page's own column, under the bar, shown while the record exists.
    QWidget *content() const { return _content; }
    // Brings the content in line with `record`, found at this refresh.
    virtual void refreshRecord(const Entity &record) = 0;
    // Clears what the page put outside its content (the bar's title and actions) once the
    // record has gone.
    virtual void refreshGone() { }
    // Asks to remove the record and its dependents; once confirmed and run, the page closes
    // (also when the removal failed: its message tells why).
    void removeRecord();

    QString loggedSubject() const override;

private:
    void refresh() final;
    QCoro::Task<> askRemoval();

    QString _recordId;
    EntityPtr _record;
    AppBar *_bar;
    QStackedLayout *_stack;
    QWidget *_content;
    QLabel *_gone;
};

} // namespace toravel
