/*
 * Lets the user choose a file for a document, shows the chosen one, and provides a notice for a
 * file that is already kept. The button starts `run`, which awaits the pick function given to the
 * constructor and answers with a signal: `chosen` with the file, `failed` with a sentence, or none
 * when nothing was picked. `run` leaves the display as it is; showing the file takes a call to
 * `setFile`. pickDocumentFile picks through the platform's file picker, and the size limit is
 * checked both there and in `run`.
 */
#include "ui/forms/document_source.h"

#include "core/data_values.h"
#include "core/errors.h"
#include "design.h"
#include "platform/file_picker.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/tiles.h"
#include "ui/forms/form_inputs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace toravel::capture {

using namespace Qt::StringLiterals;

QString fileSize(qint64 bytes)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    // Rounded up, so 1 byte shows as 1 Ko and 1025 bytes as 2 Ko; a negative count shows as 0 Ko.
    if (bytes < mebibyte)
        return u"%1 Ko"_s.arg((std::max<qint64>(bytes, 0) + 1023) / 1024);
    // One decimal is kept: 2621440 bytes give "2,5 Mo". QString::number writes a point whatever
    // the locale, hence the replacement below.
    const QString tenths = QString::number(double(bytes) / double(mebibyte), 'f', 1);
    return QString(tenths).replace(u'.', u',') + u" Mo"_s;
}

QCoro::Task<std::optional<documents::DocumentFile>> pickDocumentFile(
    std::shared_ptr<FilePicker> picker)
{
    if (!picker)
        co_return std::nullopt;
    auto picking = picker->pickFile(documents::acceptedExtensions(), documents::maxSize);
    const std::optional<PickedFile> picked = co_await picking;
    if (!picked)
        co_return std::nullopt;
    // A reported size of 0 or less gives way to the count of bytes read. The bytes are also tested
    // on their own, in case the reported size is smaller than what was read.
    const qint64 size = picked->size > 0 ? picked->size : picked->bytes.size();
    if (size > documents::maxSize || picked->bytes.size() > documents::maxSize)
        throw FormatError(documents::refusalText(documents::Refusal::tooLarge));
    co_return documents::DocumentFile { picked->bytes, picked->name };
}

namespace {

const Domain &documentsDomain()
{
    // Kept by value so that the lookup runs once; the colours are still resolved against the
    // current palette at each use.
    static const Domain domain = domainOf(u"document");
    return domain;
}

} // namespace

DocumentSource::DocumentSource(Pick pick, QWidget *parent)
    : QWidget(parent)
    , _pick(std::move(pick))
{
    setObjectName(u"documentSource"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap::small);
    _box = new QFrame(this);
    _box->setObjectName(u"chosenFile"_s);
    _box->setAutoFillBackground(true);
    QPalette tint = _box->palette();
    tint.setColor(QPalette::Window, documentsDomain().tintIn(currentPalette()));
    _box->setPalette(tint);
    auto *row = new QHBoxLayout(_box);
    row->setContentsMargins(gap::medium, gap::medium, gap::medium, gap::medium);
    _iconHolder = new QWidget(_box);
    _iconHolder->setFixedSize(28, 28);
    new QHBoxLayout(_iconHolder);
    _iconHolder->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_iconHolder);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _name = plainLabel({}, TextStyle::labelLarge, _box);
    _name->setObjectName(u"chosenName"_s);
    // Replaces the label's own minimum, which would be the width of its whole text and could keep
    // the page from narrowing.
    _name->setMinimumWidth(40);
    texts->addWidget(_name);
    _size = plainLabel({}, TextStyle::bodySmall, _box);
    _size->setObjectName(u"chosenSize"_s);
    texts->addWidget(_size);
    row->addLayout(texts, 1);
    column->addWidget(_box);
    _box->hide();

    _button = makeButton(u"Choisir un fichier"_s, ButtonStyle::outlined, u"chooseFile"_s, this);
    _button->setIcon(icon(u"upload"_s));
    column->addWidget(_button, 0, Qt::AlignLeft);
    connect(_button, &QPushButton::clicked, this,
        [this] { components::launch(this, [this] { return run(); }); });
}

void DocumentSource::setFile(const std::optional<documents::DocumentFile> &file)
{
    _box->setVisible(file.has_value());
    _button->setText(file ? u"Autre fichier"_s : u"Choisir un fichier"_s);
    if (!file)
        return;
    // Judged by the name alone, whatever its case: "SCAN.PDF" gets the PDF icon, a name with
    // another ending the image one.
    _pdf = file->name.toLower().endsWith(u".pdf"_s);
    const QFontMetrics metrics(_name->font());
    // Shortened for the widget's width at the time of this call: 400 leaves 320 for the name, and
    // it gets at least 120. The tool tip keeps the full name.
    _name->setText(metrics.elidedText(file->name, Qt::ElideRight, std::max(120, width() - 80)));
    _name->setToolTip(file->name);
    _size->setText(fileSize(file->bytes.size()));
    // The previous icon goes first, or icons would pile up in the holder. For the first file there
    // is none, and deleting null does nothing.
    delete _iconHolder->findChild<Glyph *>();
    _iconHolder->layout()->addWidget(new Glyph(_pdf ? u"picture_as_pdf"_s : u"image"_s,
        documentsDomain().colorIn(currentPalette()), 24, _iconHolder));
}

void DocumentSource::setBusy(bool busy)
{
    _button->setEnabled(!busy);
}

QCoro::Task<> DocumentSource::run()
{
    // The widget can be destroyed while the choice is pending; `self` then turns null, so it is
    // tested after the wait before a signal is emitted.
    QPointer<DocumentSource> self(this);
    std::optional<documents::DocumentFile> file;
    try {
        auto picking = _pick();
        file = co_await picking;
    } catch (const FormatError &refusal) {
        if (self)
            Q_EMIT self->failed(QString::fromUtf8(refusal.what()));
        co_return;
    } catch (...) {
        // The dialog or the reading failed: the chooser stays as it was.
        co_return;
    }
    if (!self || !file)
        co_return;
    // `_pick` is whatever function the constructor was given, so the limit is checked here as
    // well; a file of exactly `maxSize` passes.
    if (file->bytes.size() > documents::maxSize) {
        Q_EMIT self->failed(documents::refusalText(documents::Refusal::tooLarge));
        co_return;
    }
    Q_EMIT self->chosen(*file);
}

// Decides nothing itself: each button only emits a signal, and opening the kept document or
// importing again is left to whoever connects to it.
AlreadyKept::AlreadyKept(const Entity &document, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"alreadyKept"_s);
    setAutoFillBackground(true);
    QPalette tint = palette();
    tint.setColor(QPalette::Window, QColor::fromRgba(currentPalette().warningTint));
    setPalette(tint);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(gap::medium, gap::medium, gap::medium, gap::small);
    auto *title = plainLabel(
        frenchSpacing(u"Ce fichier est déjà dans Toravel : « "_s + titleText(document) + u" »."_s),
        TextStyle::labelLarge, this);
    title->setObjectName(u"alreadyKeptTitle"_s);
    title->setWordWrap(true);
    column->addWidget(title);
    auto *note
        = plainLabel(u"L’importer de nouveau le compterait deux fois dans l’espace du foyer."_s,
            TextStyle::bodySmall, this);
    note->setWordWrap(true);
    column->addWidget(note);
    auto *row = new QHBoxLayout;
    QPushButton *open = makeButton(u"Voir le document"_s, ButtonStyle::text, u"openKept"_s, this);
    QPushButton *keep
        = makeButton(u"Importer quand même"_s, ButtonStyle::text, u"keepAnyway"_s, this);
    row->addWidget(open);
    row->addWidget(keep);
    row->addStretch(1);
    column->addLayout(row);
    connect(open, &QPushButton::clicked, this, &AlreadyKept::openRequested);
    connect(keep, &QPushButton::clicked, this, &AlreadyKept::keepRequested);
}

} // namespace toravel::capture
