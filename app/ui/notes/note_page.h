#pragma once

#include "core/entity.h"
#include "core/json.h"
#include "core/notes.h"
#include "ui/components/page.h"
#include "ui/notes/note_share_dialog.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

QT_BEGIN_NAMESPACE
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class AppBar;
class MenuButton;
class Slices;
class OrvoController;
class PageBody;

namespace notes_ui {
class NoteLineRow;
} // namespace notes_ui

// The page in which a note is written: a title, then free text or a list of boxes, with its
// colour, pin and sharing. There is no save button: a discrete action is written at once and
// typing 700 milliseconds after the last key, or 2 seconds after the first key not yet written
// when the keys never pause; what is still pending when the account locks,
// shuts or goes to the background is written by the controller's deferred writes, and what
// is pending when the page closes is written as it goes. A newer copy of the note arriving
// from another device is taken over when nothing is pending, and merged with the pending
// edit otherwise. A note deleted elsewhere stays on screen, read-only.
class NotePage : public Page {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds saveDelay { 700 };
    // The longest typing waits, by the page's clock, however fast the keys come.
    static constexpr std::chrono::milliseconds longestWait { 2000 };
    // The boxes built at first, and then as the user scrolls to them.
    static constexpr qsizetype boxesAtOnce = 100;

    // The note `id`, or a new note in `mode` ("text" or "list") when there is no id or it
    // names no record. The page writes the note itself, through the controller.
    NotePage(PageContext context, std::optional<QString> id,
        const QString &mode = QStringLiteral("text"), QWidget *parent = nullptr);
    ~NotePage() override;

    // The note as last loaded or saved; null while a new note is not yet created.
    EntityPtr base() const { return _base; }
    // The fields hold changes not yet handed to the controller.
    bool changed() const { return _changed; }
    bool editable() const;
    // The note was deleted (here or on another device): shown read-only.
    bool gone() const;
    const QString &mode() const { return _mode; }
    // The wait for a pause in typing; tests hold it to choose when the save runs.
    QTimer &saveTimer() { return _saveTimer; }

    QLineEdit *titleField() const { return _title; }
    QPlainTextEdit *textField() const { return _text; }
    QLineEdit *addField() const { return _addField; }
    // The ids of the boxes in their stored order, and the row of one of them.
    QStringList lineIds() const;
    notes_ui::NoteLineRow *row(const QString &id) const;
    MenuButton *moreMenu() const { return _more; }
    MenuButton *colorMenu() const { return _colors; }
    QAbstractButton *shareButton() const { return _share; }

    // The composed note data, as it would be saved now.
    Json composedData() const;

protected:
    void refresh() override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Line {
        QString id;
        QString label; // as loaded; the row, once built, holds what is typed
        bool done = false;
    };

    void buildBar();
    void buildBody();
    void load(const Entity &note);
    void setLines(const std::vector<Box> &boxes);
    notes_ui::NoteLineRow *addLineRow(const QString &id, const QString &label);
    void placeRows();
    void followStore();
    void showState();
    void rebuildMenu();
    void applyTint();
    void fitText();

    // A keystroke: the save waits until typing pauses.
    void later();
    // A discrete action: applied, shown and saved at once.
    void now(const std::function<void()> &change);
    void startSave();
    // The record to save for the pending changes, merged with a newer stored copy; none
    // when nothing may or need be saved. With `show`, a merge is loaded into the fields.
    std::optional<Entity> pendingRecord(bool show);
    QCoro::Task<> save();
    static QCoro::Task<> saveOf(QPointer<NotePage> page);
    static QCoro::Task<> askSharing(QPointer<NotePage> page);
    static QCoro::Task<> askDeletion(QPointer<NotePage> page);

    void add(const QString &text);
    void switchMode();
    QList<notes_ui::Member> otherMembers() const;
    bool owned() const;

    QString _deferredKey;
    EntityPtr _base;
    QString _mode = QStringLiteral("text");
    QString _color; // empty for none
    bool _pinned = false;
    QString _visibility = QStringLiteral("private");
    QStringList _readers;
    QStringList _writers;
    std::vector<Line> _lines;
    // The rows built, a slice at a time: a note from another device may hold thousands.
    std::map<QString, notes_ui::NoteLineRow *> _rows;
    Slices *_slices = nullptr;
    bool _changed = false;
    // When the changes not yet written began, by the page's clock.
    QDateTime _pendingSince;
    bool _loading = false;
    bool _focusPending = false;
    QString _tint;
    QTimer _saveTimer;

    AppBar *_bar = nullptr;
    QAbstractButton *_pin = nullptr;
    QAbstractButton *_modeButton = nullptr;
    MenuButton *_colors = nullptr;
    QAbstractButton *_share = nullptr;
    MenuButton *_more = nullptr;
    PageBody *_body = nullptr;
    QLabel *_gone = nullptr;
    QLineEdit *_title = nullptr;
    QPlainTextEdit *_text = nullptr;
    QWidget *_list = nullptr;
    QVBoxLayout *_listColumn = nullptr;
    QWidget *_addRow = nullptr;
    QLineEdit *_addField = nullptr;
    QWidget *_doneHeader = nullptr;
    QLabel *_doneCount = nullptr;
};

} // namespace toravel
