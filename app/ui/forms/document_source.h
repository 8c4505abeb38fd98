#pragma once

#include "core/documents.h"
#include "core/entity.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QPushButton;
class QLabel;
QT_END_NAMESPACE

namespace toravel {

class FilePicker;
class IconBadge;

namespace capture {

// A byte count for people: "12 Ko" below 1 Mio (rounded up), else "2,5 Mo".
QString fileSize(qint64 bytes);

// Asks for one PDF, PNG or JPEG file; none when cancelled. A file over the limit is a
// FormatError and is never read whole (nor is anything that is not a regular file).
QCoro::Task<std::optional<documents::DocumentFile>> pickDocumentFile(
    std::shared_ptr<FilePicker> picker);

// The chooser of a new document's file: the chosen file (icon, name, size) in a tinted box,
// then "Choisir un fichier" or "Autre fichier". A file over the limit is refused through
// onError and the file chosen before stays.
class DocumentSource : public QWidget {
    Q_OBJECT
public:
    using Pick = std::function<QCoro::Task<std::optional<documents::DocumentFile>>()>;

    explicit DocumentSource(Pick pick, QWidget *parent = nullptr);

    void setFile(const std::optional<documents::DocumentFile> &file);
    void setBusy(bool busy);
    QPushButton *button() const { return _button; }
    // Whether the chosen file shows the PDF icon (else the image one).
    bool showsPdf() const { return _pdf; }
    // Runs one choice: awaited by tests, started by the button.
    QCoro::Task<> run();

Q_SIGNALS:
    void chosen(const documents::DocumentFile &file);
    void failed(const QString &sentence);

private:
    Pick _pick;
    QFrame *_box;
    QLabel *_name;
    QLabel *_size;
    QWidget *_iconHolder;
    QPushButton *_button;
    bool _pdf = false;
};

// The warning shown when the chosen file is already kept: the stored document's title, and
// "Voir le document" or "Importer quand même".
class AlreadyKept : public QFrame {
    Q_OBJECT
public:
    explicit AlreadyKept(const Entity &document, QWidget *parent = nullptr);

Q_SIGNALS:
    void openRequested();
    void keepRequested();
};

} // namespace capture
} // namespace toravel
