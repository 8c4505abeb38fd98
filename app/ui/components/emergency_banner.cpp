/*
 * Builds a clickable entry to the emergency sheet in one of three forms, chosen once in the
 * constructor and kept for the widget's life. The form decides the child widgets, the size policy,
 * the minimum height and the colours of the painted box. The children let the mouse through, so
 * the whole surface acts as one button, and a click runs the callback given at construction. In
 * the button form the word beside the icon follows the width of the window, which the banner
 * watches from the moment it is shown.
 */
#include "ui/components/emergency_banner.h"

#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/page.h"
#include "ui/components/painted.h"
#include "ui/components/tiles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

const QString title = u"En cas d’urgence"_s;
const QString subtitle = u"Couper l’eau, l’électricité, le gaz · numéros et contacts utiles"_s;

// The filled emergency sign on a red disc.
class DangerDisc : public QWidget {
public:
    explicit DangerDisc(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(36, 36);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Palette &palette = currentPalette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.color(palette.danger));
        painter.drawEllipse(rect());
        // The inset of 8 on each side leaves the icon a square of 36 - 16 = 20 inside the disc.
        paintIcon(painter, QRectF(rect()).adjusted(8, 8, -8, -8), u"emergency",
            palette.color(palette.onPrimary));
    }
};

ElidedLabel *textOf(
    const QString &text, int size, int weight, QRgb Palette::*role, int maxLines, QWidget *parent)
{
    auto *label = new ElidedLabel(text, maxLines, parent);
    label->setAlignment(Qt::AlignVCenter);
    label->setFont(interfaceFont(size, weight));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Danger and muted are handed on as a named text style; another role, such as ink, sets no
    // property and leaves the label's own default.
    if (role == &Palette::danger)
        label->setProperty("textStyle", u"danger"_s);
    else if (role == &Palette::muted)
        label->setProperty("textStyle", u"muted"_s);
    return label;
}

} // namespace

bool EmergencyBanner::prominent(const OrvoController &controller)
{
    return controller.reader();
}

EmergencyBanner *EmergencyBanner::opening(
    Page &page, std::optional<QString> homeId, bool compact, QWidget *parent)
{
    // The banner may outlive the page it was made for. The guarded pointer turns null when the
    // page is destroyed, and a click then does nothing.
    QPointer<Page> from(&page);
    return new EmergencyBanner(
        prominent(page.controller()), compact,
        [from, homeId] {
            if (from)
                from->navigation().push(from, Route::emergency(homeId));
        },
        parent);
}

// A prominent banner takes the full form even when `compact` is true; `compact` only chooses
// between button and card for the rest.
EmergencyBanner::EmergencyBanner(
    bool prominent, bool compact, std::function<void()> onOpen, QWidget *parent)
    : QAbstractButton(parent)
    , _form(prominent ? Form::full : (compact ? Form::button : Form::card))
{
    setObjectName(u"emergencyBanner"_s);
    // The texts live in child labels and not in the button's own text, so the name for assistive
    // tools has to be given here. It also stands when the word is hidden.
    setAccessibleName(title);
    setToolTip(_form == Form::button ? title : QString());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint the banner when the pointer enters or leaves, which the hover fill in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [onOpen = std::move(onOpen)] {
        if (onOpen)
            onOpen();
    });
    auto *row = new QHBoxLayout(this);
    if (_form == Form::button) {
        row->setContentsMargins(14, 0, 14, 0);
        row->setSpacing(gap::small);
        auto *glyph = new Glyph(u"emergency"_s, &Palette::danger, 22, this);
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(glyph);
        _word = textOf(u"Urgence"_s, 14, QFont::DemiBold, &Palette::ink, 1, this);
        row->addWidget(_word);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        // Leaving here means `_word` is set in the button form only. The other methods test it for
        // null to tell whether there is a word to fit.
        return;
    }
    row->setContentsMargins(gap::large, gap::medium, gap::medium, gap::medium);
    row->setSpacing(14);
    const bool full = _form == Form::full;
    if (full) {
        row->addWidget(new DangerDisc(this));
    } else {
        auto *glyph = new Glyph(u"emergency"_s, &Palette::danger, 28, this);
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(glyph);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textOf(title, 15, full ? QFont::Bold : QFont::DemiBold,
        full ? &Palette::danger : &Palette::ink, 2, this));
    texts->addWidget(
        textOf(subtitle, 13, QFont::Normal, full ? &Palette::ink : &Palette::muted, 4, this));
    // The stretch of 1 gives the texts all the spare width, which keeps the chevron at the far
    // end.
    row->addLayout(texts, 1);
    auto *chevron
        = new Glyph(u"chevron_right"_s, full ? &Palette::danger : &Palette::muted, 24, this);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize EmergencyBanner::sizeHint() const
{
    // The button form has no vertical margins, so its icon and word alone could make it too low to
    // press easily: a layout height of 22 becomes 48, while one of 52 is kept.
    QSize size = layout()->sizeHint();
    if (_form == Form::button)
        size.setHeight(std::max(size.height(), 48));
    return size;
}

QSize EmergencyBanner::minimumSizeHint() const
{
    QSize size = layout()->minimumSize();
    if (_form == Form::button)
        size.setHeight(std::max(size.height(), 48));
    return size;
}

void EmergencyBanner::fitWord()
{
    if (!_word)
        return;
    // A window 599 wide hides the word and one 600 wide shows it.
    const bool wide = window()->width() >= 600;
    // isVisibleTo asks whether the word would show if the banner did, so the test also holds while
    // the banner itself is hidden. Acting only on a change spares a new layout at every resize
    // step.
    if (_word->isVisibleTo(this) != wide) {
        _word->setVisible(wide);
        layout()->setContentsMargins(wide ? 16 : 14, 0, wide ? 16 : 14, 0);
        // The size hint has just changed with the word, and the layout holding the banner must ask
        // for it again.
        updateGeometry();
    }
}

void EmergencyBanner::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    // The filter is installed on showing, when the banner sits in its actual window. Showing it
    // again is harmless: Qt keeps one installation of a given filter on an object, so resizes are
    // not handled twice.
    if (_word)
        window()->installEventFilter(this);
    fitWord();
}

bool EmergencyBanner::eventFilter(QObject *watched, QEvent *event)
{
    // Comparing with the current window ignores events from one the banner has since been moved
    // out of.
    if (watched == window() && event->type() == QEvent::Resize)
        fitWord();
    return QAbstractButton::eventFilter(watched, event);
}

bool EmergencyBanner::event(QEvent *event)
{
    return polishWithoutStyleSheet(this, event) || QAbstractButton::event(event);
}

void EmergencyBanner::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the centre of the 1-wide border on pixel centres: for a width of
    // 100 the path runs from 0.5 to 99.5 and the line fills 0 to 100 without being cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill;
    QColor border;
    qreal radius = 16;
    switch (_form) {
    case Form::full:
        fill = palette.color(palette.dangerTint);
        border = palette.color(palette.dangerLine);
        break;
    case Form::button:
        fill = palette.color(palette.surface);
        border = palette.color(palette.line);
        radius = 14;
        break;
    case Form::card:
        fill = palette.color(palette.surface);
        border = palette.color(palette.line);
        break;
    }
    // Hovering and pressing look the same. The full form keeps its red tint, since the neutral
    // highlight would take away its warning colour.
    if (underMouse() || isDown())
        fill = palette.color(_form == Form::full ? palette.dangerTint : palette.highlight);
    painter.setPen(QPen(hasFocus() ? palette.color(palette.primary) : border, hasFocus() ? 2 : 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
}

} // namespace toravel
