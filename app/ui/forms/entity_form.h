#pragma once

#include "core/controller/record_source.h"
#include "core/documents.h"
#include "core/entity.h"
#include "core/json.h"
#include "ui/components/page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class CaptionedDropDown;
class DraftControl;
class FormDraft;
class FormOutcome;
namespace capture {
class AlreadyKept;
class DocumentSource;
} // namespace capture

// The one form that creates or edits a record of any kind: one control per visible field of
// its draft, who may see the record, and for a new document its file with a warning when the
// same file is already kept. A failure of the save shows in the form with everything entered
// kept. It closes by a save, by a confirmed leave, or with the page that opened it.
class EntityForm : public Page {
    Q_OBJECT
public:
    EntityForm(PageContext context, FormRequest request, QWidget *parent = nullptr);
    ~EntityForm() override;

    // The form's title for the kind, new or edited ("Nouveau rappel", "Modifier le soin", …).
    static QString titleFor(
        const RecordSource &source, const QString &kind, bool edited, const Json &values);

    FormDraft &draft() { return *_draft; }
    QString title() const;
    QString message() const;
    bool saving() const { return _saving; }
    // The form has closed (by a save or a leave); it goes with its dialog or page soon after.
    bool isClosed() const { return _closed; }
    const std::optional<documents::DocumentFile> &file() const { return _file; }
    EntityPtr duplicate() const { return _duplicate; }
    QString visibility() const { return _visibility; }
    // The controls by data key; null when the field does not show a control.
    DraftControl *control(const QString &key) const;
    capture::DocumentSource *source() const { return _source; }

    // Takes a file for the document.
    void choose(documents::DocumentFile file);
    // Saves; the form closes on success, else shows the failure.
    QCoro::Task<> save();
    // Closes after asking when something was entered; nothing while saving.
    QCoro::Task<> leave();
    // Starts leave() without waiting (the close button, Escape, the dialog's own close).
    void requestLeave();
    // Where the outcome goes when the form closes (set by openForm).
    void setOutcome(FormOutcome *outcome);
    // The duplicate check has applied its answer for the file chosen last.
    bool compared() const { return _compared; }

Q_SIGNALS:
    // The form is done: closed by a save (the saved record) or a leave (none).
    void closing();

protected:
    void refresh() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Shows why the save was refused, and brings the field at fault to the user.
    void refuse(std::exception_ptr failure);
    void applyChange(const std::function<void()> &change);
    void syncAll();
    void showVisibility();
    void compare();
    void close(std::optional<Entity> saved);
    QCoro::Task<> doSave();
    QList<Json> others() const;
    bool owner() const;

    FormRequest _request;
    std::unique_ptr<FormDraft> _draft;
    QList<DraftControl *> _controls;
    QLabel *_title = nullptr;
    QAbstractButton *_closeButton = nullptr;
    QPushButton *_saveButton = nullptr;
    QLabel *_message = nullptr;
    QScrollArea *_scroll = nullptr;
    QVBoxLayout *_column = nullptr;
    capture::DocumentSource *_source = nullptr;
    QWidget *_keptHolder = nullptr;
    QPointer<capture::AlreadyKept> _kept;
    QWidget *_visibilityBox = nullptr;
    CaptionedDropDown *_visibilityList = nullptr;
    QWidget *_memberRows = nullptr;
    QString _visibility;
    QStringList _readers;
    QStringList _writers;
    std::optional<documents::DocumentFile> _file;
    int _fileGeneration = 0;
    bool _compared = false;
    EntityPtr _duplicate;
    bool _keepAnyway = false;
    bool _saving = false;
    bool _closed = false;
    QPointer<FormOutcome> _outcome;
};

// Where an open form's outcome lands: settled once, with the saved record or none.
class FormOutcome : public QObject {
    Q_OBJECT
public:
    bool done = false;
    std::optional<Entity> saved;
    void settle(std::optional<Entity> record);

Q_SIGNALS:
    void settled();
};

namespace entity_form {

// The navigation opens the form in two steps, the form built by the route table between them.
// First the household a record of `kind` needs ("Mon foyer" is made when none is current; a
// household needs none): false when `from` or the account went meanwhile.
QCoro::Task<bool> prepare(PagePart from, QString kind);
// Then `form` over `from`'s page: a dialog at most 580 by 820 on a window 900 wide or more,
// else a page over the whole window. Gives the saved record, or none when the user left
// without saving or the form went with its window.
QCoro::Task<std::optional<Entity>> show(QWidget *from, Navigation *navigation, EntityForm *form);

} // namespace entity_form
} // namespace toravel
