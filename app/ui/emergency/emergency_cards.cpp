/*
 * Builds the cards of the emergency sheet: a grid saying where to cut water, electricity and gas,
 * then cards for contacts, instructions, people, pets and whom to give the sheet to. The data
 * comes in as plain values and the behaviour as callbacks in CardActions; leaving out the editing
 * ones gives a sheet to read, without its editing buttons. instructionsCard, peopleCard and
 * petsCard return null when they have nothing to show, so their caller must check. Nothing here
 * updates its content in place: a change in the data means building the card again. Label and icon
 * colours are taken at that moment, while the painted shapes read the palette at each paint.
 */
#include "ui/emergency/emergency_cards.h"

#include "core/data_values.h"
#include "core/emergency.h"
#include "core/family.h"
#include "ui/components/controls.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace toravel::emergency {

using namespace Qt::StringLiterals;

namespace {

// The width from which the three cut cards stand side by side.
constexpr int sideBySideWidth = 760;

// The style given to plainLabel is a starting point; the font set just after replaces its size and
// weight. Wrapping lets long French sentences fold inside a narrow card.
QLabel *textLabel(const QString &text, qreal size, int weight, QWidget *parent = nullptr)
{
    auto *label = plainLabel(text, TextStyle::bodyMedium, parent);
    label->setFont(interfaceFont(size, weight));
    label->setWordWrap(true);
    return label;
}

QLabel *mutedLabel(const QString &text, QWidget *parent = nullptr)
{
    QLabel *label = textLabel(text, 13, QFont::Normal, parent);
    label->setProperty("textStyle", u"muted"_s);
    return label;
}

// A text button with a leading icon, in a colour of its own when one is given.
QPushButton *textButton(const QString &text, const QString &iconName, const QString &name,
    const QColor &color = {}, QWidget *parent = nullptr)
{
    const Palette &palette = currentPalette();
    // An invalid colour, the default, stands for "none given" and falls back to the palette's
    // primary.
    const QColor shown = color.isValid() ? color : palette.color(palette.primary);
    QPushButton *button
        = makeButton(text, ButtonStyle::text, name, { iconName, shown }, {}, parent);
    // The icon already has the colour, but the text needs a style sheet of its own. HexArgb writes
    // alpha first, the form style sheets read: 0xFFB4481B becomes "#ffb4481b". Without a colour
    // the button keeps its usual style.
    if (color.isValid())
        button->setStyleSheet(u"color: %1;"_s.arg(color.name(QColor::HexArgb)));
    return button;
}

// The circle of a cut card's header holding the card's icon.
class Disc : public QWidget {
public:
    Disc(QString icon, const Domain &domain, QWidget *parent = nullptr)
        : QWidget(parent)
        , _icon(std::move(icon))
        , _domain(domain)
    {
        setFixedSize(34, 34);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Palette &palette = currentPalette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_domain.colorIn(palette));
        painter.drawEllipse(rect());
        // The inset of 7 on each side leaves the icon a 20 by 20 square in the disc of 34.
        paintIcon(painter, QRectF(rect()).adjusted(7, 7, -7, -7), _icon,
            palette.color(palette.onPrimary));
    }

private:
    QString _icon;
    Domain _domain;
};

// A card with a header strip in its identity's tint, its content clipped to its corners.
class CutCard : public QWidget {
public:
    // CutGrid fills this struct by position, and title, empty, tip and addLabel are four strings
    // in a row: swapping two of them here would still compile and show the wrong texts.
    struct Fields {
        Domain domain;
        QString title;
        QString empty;
        QString tip;
        QString addLabel;
        QList<EmergencyLine> lines;
        std::function<void()> onAdd;
    };

    explicit CutCard(Fields fields, QWidget *parent = nullptr)
        : QWidget(parent)
        , _domain(fields.domain)
    {
        setObjectName(u"cutCard"_s);
        setAccessibleName(fields.title);
        // Ignoring the width the content asks for, together with the equal stretch in CutGrid,
        // gives the cards the same width side by side, whatever the length of their texts.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *column = makeColumn(this);
        // Kept as a member because paintEvent reads its height to size the tinted strip.
        _header = new QWidget(this);
        _header->setObjectName(u"cutHeader"_s);
        auto *headerRow = makeRow(_header, gap::medium);
        headerRow->setContentsMargins(gap::large, gap::medium, gap::large, gap::medium);
        headerRow->addWidget(new Disc(_domain.icon, _domain, _header));
        QLabel *title = textLabel(fields.title, 16, QFont::Bold, _header);
        title->setObjectName(u"cutTitle"_s);
        title->setStyleSheet(
            u"color: %1;"_s.arg(_domain.colorIn(currentPalette()).name(QColor::HexArgb)));
        headerRow->addWidget(title, 1);
        column->addWidget(_header);

        auto *body = makeColumn(nullptr, 10);
        body->setContentsMargins(gap::large, gap::medium, gap::large, gap::large);
        // The hint and its button stand in for missing lines; once a line exists, neither is
        // built.
        if (fields.lines.isEmpty()) {
            QLabel *empty = mutedLabel(fields.empty, this);
            empty->setObjectName(u"cutEmpty"_s);
            body->addWidget(empty);
            // Both the label and the callback are needed. CutGrid leaves the label empty when the
            // sheet can't be edited, which hides the button even if a callback is set.
            if (!fields.addLabel.isEmpty() && fields.onAdd) {
                QPushButton *add = textButton(fields.addLabel, u"add"_s, u"cutAdd"_s,
                    _domain.colorIn(currentPalette()), this);
                connect(add, &QPushButton::clicked, this, fields.onAdd);
                body->addWidget(add, 0, Qt::AlignLeft);
            }
        }
        // The 2 between a title and its detail, against the 10 between blocks, shows which detail
        // goes with which title. An empty detail gets no label, so it leaves no gap.
        for (const EmergencyLine &line : std::as_const(fields.lines)) {
            auto *block = makeColumn(nullptr, 2);
            QLabel *title = textLabel(line.title, 14, QFont::DemiBold, this);
            title->setObjectName(u"cutLine"_s);
            block->addWidget(title);
            if (!line.detail.isEmpty())
                block->addWidget(mutedLabel(line.detail, this));
            body->addLayout(block);
        }
        // The tip doesn't depend on the lines here: the electricity card shows its advice even
        // when the panel isn't described.
        if (!fields.tip.isEmpty()) {
            body->addSpacing(2);
            QLabel *tip = mutedLabel(fields.tip, this);
            tip->setObjectName(u"cutTip"_s);
            // Starts from the label's own font, so that italics are added without losing the size
            // mutedLabel chose.
            QFont font = tip->font();
            font.setItalic(true);
            tip->setFont(font);
            body->addWidget(tip);
        }
        // Takes up the spare height, so a short card beside a taller one keeps its text at the
        // top.
        body->addStretch(1);
        column->addLayout(body, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Palette &palette = currentPalette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath outline;
        outline.addRoundedRect(box, 16, 16);
        painter.fillPath(outline, palette.color(palette.surface));
        painter.save();
        // The clip rounds the upper corners of the strip, which is filled as a plain rectangle. It
        // is dropped before the outline is drawn, as it would cut off the outer half of that line.
        painter.setClipPath(outline);
        // QRect::bottom() is the last row inside the rectangle, hence the +1: a header 58 high
        // from 0 has its bottom at 57, and the strip must be 58 high.
        painter.fillRect(
            QRectF(0, 0, width(), _header->geometry().bottom() + 1), _domain.tintIn(palette));
        painter.restore();
        painter.setPen(QPen(palette.color(palette.line), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }

private:
    Domain _domain;
    QWidget *_header;
};

// The rows of the contacts, people and pets cards: a badge, a title, muted lines under it,
// and at the end a control of the row's own or a chevron when it opens something.
QWidget *recordRow(IconBadge *badge, const QString &title, const QString &lines, QWidget *trailing,
    std::function<void()> onTap, bool chevron)
{
    // The row is made without a parent; it gets one when columnOf adds it to a column's layout.
    auto *row = new TapRow(std::move(onTap));
    row->setObjectName(u"emergencyRow"_s);
    row->setAccessibleName(title);
    auto *layout = makeRow(row, 14);
    layout->setContentsMargins(gap::small, gap::small, gap::small, gap::small);
    // Aligned to the top so the badge stays beside the title when several lines follow.
    layout->addWidget(badge, 0, Qt::AlignTop);
    auto *texts = makeColumn(nullptr, 2);
    QLabel *titleLabel = textLabel(title, 15, QFont::DemiBold, row);
    titleLabel->setObjectName(u"rowTitle"_s);
    texts->addWidget(titleLabel);
    QLabel *linesLabel = mutedLabel(lines, row);
    linesLabel->setObjectName(u"rowLines"_s);
    // A hidden label takes no room in the layout, so a row without details is just its title.
    linesLabel->setVisible(!lines.isEmpty());
    texts->addWidget(linesLabel);
    layout->addLayout(texts, 1);
    // A control of the row's own takes the place at the end, and the chevron is drawn only without
    // one.
    if (trailing) {
        trailing->setParent(row);
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    } else if (chevron) {
        layout->addWidget(
            new Glyph(u"chevron_right"_s, &Palette::muted, 24, row), 0, Qt::AlignVCenter);
    }
    return row;
}

// A column of widgets, the body of a section card.
QWidget *columnOf(const QList<QWidget *> &children, int spacing = 0)
{
    auto *body = new QWidget;
    auto *column = makeColumn(body, spacing);
    for (QWidget *child : children) {
        // Null entries are skipped, so a list may hold a part that wasn't built.
        if (child)
            column->addWidget(child);
    }
    return body;
}

} // namespace

const Domain &identity(QStringView label)
{
    // The domains are static, so the reference returned stays valid after the call and can be
    // kept.
    static const Domain gas { u"Gaz"_s, 0xFFB4481B, 0xFFFBEAE2, u"local_fire_department"_s };
    // The brand's green, as the light palette holds it.
    const Palette &brand = Palette::light();
    static const Domain instructions { u"Consignes"_s, brand.primary, brand.soft,
        u"sticky_note_2"_s };
    static const Domain contacts { u"Contacts"_s, brand.primary, brand.soft, u"contact_phone"_s };
    static const Domain urgency { u"Urgence"_s, 0xFFB3261E, 0xFFFCE8E6, u"emergency"_s };
    // "Urgence" isn't in this list because it is the fallback: its own label and an unknown one
    // both end at the return below.
    for (const Domain *domain : { &gas, &instructions, &contacts })
        if (domain->label == label)
            return *domain;
    return urgency;
}

// CutGrid

CutGrid::CutGrid(const EmergencySheet &sheet, const CardActions &actions, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"cutGrid"_s);
    // Starts stacked; resizeEvent chooses the real direction once the grid has a width.
    _row = new QBoxLayout(QBoxLayout::TopToBottom, this);
    _row->setContentsMargins(0, 0, 0, 0);
    _row->setSpacing(gap::medium);
    const bool editable = bool(actions.editSheet);
    // The tip on turning the valve waits until a valve is recorded. The button's label depends on
    // editSheet but its click runs addWaterValve, so it appears when both are set.
    CutCard::Fields water { domainOf(u"plumbing"), u"Couper l’eau"_s,
        u"Vanne générale non renseignée."_s,
        sheet.water.isEmpty() ? QString()
                              : u"Tournez la vanne dans le sens des aiguilles d’une montre, "
                                u"jusqu’au bout."_s,
        editable ? u"Indiquer la vanne générale"_s : QString(), sheet.water,
        actions.addWaterValve };
    // No label and no callback: this card offers no button, even when the sheet can be edited.
    CutCard::Fields electricity { domainOf(u"panel"), u"Couper l’électricité"_s,
        u"Tableau électrique non décrit."_s,
        u"Abaissez l’interrupteur général du tableau. Le disjoncteur de branchement, près du "
        u"compteur, coupe toute la maison."_s,
        {}, sheet.electricity, {} };
    // As for water, the tip comes with the first line recorded; the button here opens the whole
    // sheet for editing.
    CutCard::Fields gas { identity(u"Gaz"), u"Couper le gaz"_s,
        u"Si la maison a le gaz, indiquez où le couper."_s,
        sheet.gas.isEmpty() ? QString()
                            : u"Un quart de tour : la poignée en travers du tuyau, le gaz est "
                              u"coupé. Odeur de gaz : n’actionnez aucun interrupteur, sortez, "
                              u"appelez depuis dehors."_s,
        editable ? u"Indiquer le robinet de gaz"_s : QString(), sheet.gas, actions.editSheet };
    // The fields are moved into the cards and must not be read after this loop. The order of the
    // list is the order on screen.
    for (CutCard::Fields *fields : { &water, &electricity, &gas }) {
        auto *card = new CutCard(std::move(*fields), this);
        _row->addWidget(card, 1);
    }
}

bool CutGrid::sideBySide() const
{
    return _row->direction() == QBoxLayout::LeftToRight;
}

void CutGrid::resizeEvent(QResizeEvent *event)
{
    // The limit itself counts as wide: at 759 the cards are stacked, at 760 they stand side by
    // side.
    const auto direction = event->size().width() >= sideBySideWidth ? QBoxLayout::LeftToRight
                                                                    : QBoxLayout::TopToBottom;
    // Set only on a real change, which spares the layout a new calculation at each step of a
    // resize within the same arrangement.
    if (_row->direction() != direction)
        _row->setDirection(direction);
    QWidget::resizeEvent(event);
}

QWidget *contactsCard(const QList<Json> &contacts, const CardActions &actions)
{
    const Palette &palette = currentPalette();
    QList<QWidget *> rows;
    for (const Json &contact : contacts) {
        const QString label = dataText(contact, "label");
        const QString name = dataText(contact, "name");
        const QString phone = dataText(contact, "phone");
        QString shownPhone = phone;
        // No-break spaces keep the number on one line. They go into the shown copy alone; `phone`
        // is dialled as it was stored.
        shownPhone.replace(u' ', QChar(0x00A0));
        QStringList second;
        // An absent name or number is left out before joining, so no separator is left hanging.
        for (const QString &part : { name, shownPhone }) {
            if (!part.isEmpty())
                second.append(part);
        }
        QWidget *callButton = nullptr;
        if (!phone.isEmpty()) {
            QAbstractButton *button
                = makeIconButton(u"phone"_s, u"Appeler "_s + label, u"callContact"_s);
            button->setIcon(icon(u"phone"_s, palette.color(palette.primary)));
            // The callback and the number are captured as copies, because the click comes long
            // after this function's arguments are gone.
            QObject::connect(
                button, &QAbstractButton::clicked, button, [dial = actions.dial, phone] {
                    if (dial)
                        dial(phone);
                });
            callButton = button;
        }
        // Stays an empty function when contacts can't be edited.
        std::function<void()> onTap;
        if (actions.editContact)
            onTap = [edit = actions.editContact, contact] { edit(contact); };
        rows.append(recordRow(new IconBadge({ u"person"_s, palette.color(palette.primary),
                                  palette.color(palette.soft), std::nullopt, 40 }),
            label, second.join(u" · "_s), callButton, std::move(onTap), false));
    }
    if (actions.editContact) {
        QPushButton *add = textButton(u"Ajouter un contact"_s, u"add"_s, u"addContact"_s);
        // The same callback serves both cases: given a contact it edits that one, given nullopt it
        // starts a new one.
        QObject::connect(
            add, &QPushButton::clicked, add, [edit = actions.editContact] { edit(std::nullopt); });
        // The wrapper lets the button keep its own width at the left; placed straight in the
        // column it would get no alignment.
        auto *holder = columnOf({ add });
        holder->layout()->setAlignment(add, Qt::AlignLeft);
        rows.append(holder);
    }
    // With no contact and no right to edit there are no rows, so the card gets a null body and
    // shows its title and hint.
    auto *card = new SectionCard({ identity(u"Contacts"), u"Contacts utiles"_s,
        contacts.isEmpty() ? u"Plombier, voisin qui a les clés, assurance… : ceux à appeler vite."_s
                           : QString(),
        {}, {}, rows.isEmpty() ? nullptr : columnOf(rows), {} });
    card->setObjectName(u"contactsCard"_s);
    return card;
}

QWidget *instructionsCard(const QString &instructions, const CardActions &actions)
{
    const bool editable = bool(actions.editSheet);
    // With no text and no way to add one, the card would be an empty frame. An editor still gets
    // it, with the hint and the button.
    if (instructions.isEmpty() && !editable)
        return nullptr;
    QList<QWidget *> parts;
    if (!instructions.isEmpty()) {
        QLabel *text = textLabel(instructions, 14, QFont::Normal);
        text->setObjectName(u"instructionsText"_s);
        // Lets the reader select and copy part of the text, such as a code.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setContentsMargins(gap::small, 0, gap::small, 0);
        parts.append(text);
    }
    if (editable) {
        const bool empty = instructions.isEmpty();
        QPushButton *button = textButton(empty ? u"Ajouter"_s : u"Modifier"_s,
            empty ? u"add"_s : u"edit"_s, u"editInstructions"_s);
        // Connected without a wrapper that tests it, which holds because `editable` already means
        // the callback is set.
        QObject::connect(button, &QPushButton::clicked, button, actions.editSheet);
        auto *holder = columnOf({ button });
        holder->layout()->setAlignment(button, Qt::AlignLeft);
        parts.append(holder);
    }
    auto *card = new SectionCard({ identity(u"Consignes"), u"Consignes"_s,
        instructions.isEmpty() ? u"Où sont les clés de secours, le code du portail, qui prévenir…"_s
                               : QString(),
        {}, {}, columnOf(parts, gap::small), {} });
    card->setObjectName(u"instructionsCard"_s);
    return card;
}

QWidget *peopleCard(const QList<EntityPtr> &people, const CardActions &actions)
{
    if (people.isEmpty())
        return nullptr;
    QList<QWidget *> rows;
    for (const EntityPtr &person : people) {
        // The badge takes its look from the person domain, so its icon and colour fields are left
        // empty. A person without emergency details still gets a row, with the name alone.
        rows.append(recordRow(
            new IconBadge({ {}, {}, {}, domainOf(u"person"), 40 }), titleText(*person),
            personEmergencyLines(*person).join(u'\n'), nullptr,
            [show = actions.showRecord, person] {
                // Tested at the tap, so the row and its chevron are built the same whether or not
                // records can be shown.
                if (show)
                    show(person);
            },
            true));
    }
    auto *card = new SectionCard({ domainOf(u"person"), u"Famille"_s,
        u"Pour qui garde les enfants ou porte secours : groupe sanguin, allergies, traitements, "
        u"médecin."_s,
        {}, {}, columnOf(rows), {} });
    card->setObjectName(u"peopleCard"_s);
    return card;
}

QWidget *petsCard(const QList<EntityPtr> &pets, const CardActions &actions)
{
    if (pets.isEmpty())
        return nullptr;
    QList<QWidget *> rows;
    for (const EntityPtr &pet : pets) {
        QStringList title { titleText(*pet) };
        // The species joins the title when it is known: a pet titled "Rex" whose species is "Chat"
        // reads "Rex · Chat", and just "Rex" without it.
        if (const QString species = pet->text("species"); !species.isEmpty())
            title.append(species);
        rows.append(recordRow(
            new IconBadge({ {}, {}, {}, domainOf(u"pet"), 40 }), title.join(u" · "_s),
            petEmergencyLines(*pet).join(u'\n'), nullptr,
            [show = actions.showRecord, pet] {
                if (show)
                    show(pet);
            },
            true));
    }
    auto *card = new SectionCard({ domainOf(u"pet"), u"Animaux"_s,
        u"Pour qui les garde : vétérinaire, identification, repas."_s, {}, {}, columnOf(rows),
        {} });
    card->setObjectName(u"petsCard"_s);
    return card;
}

QWidget *purposeCard(const CardActions &actions)
{
    const Palette &palette = currentPalette();
    const Domain &urgency = identity(u"Urgence");
    auto *body = new QWidget;
    auto *column = makeColumn(body, 10);
    // The same side inset as the rows of recordRow, so the text lines up with that of the other
    // cards.
    column->setContentsMargins(gap::small, 0, gap::small, 0);
    auto *pills = new QWidget(body);
    pills->setObjectName(u"purposePills"_s);
    // The pills pass to a new line when the width runs out, where a plain row would force the card
    // to be wider.
    auto *flow = new FlowLayout(pills, 6, 6);
    for (const QString &text : { u"Nounou, baby-sitter"_s, u"Garde des animaux"_s,
             u"Voisin, proche"_s, u"Invités, location"_s, u"Artisan, dépanneur"_s })
        flow->addWidget(
            new Pill({ text, urgency.colorIn(palette), urgency.tintIn(palette), {}, false }));
    column->addWidget(pills);
    column->addWidget(mutedLabel(
        u"Elle réunit où couper l’eau, l’électricité et le gaz, les numéros à appeler, vos "
        u"contacts, les consignes de la maison et les soins des animaux. Imprimez-la et "
        u"laissez-la en évidence, près de l’entrée ou sur le réfrigérateur. Pour qu’elle reste à "
        u"jour, invitez plutôt la personne dans le foyer en lecture seule : elle la retrouvera "
        u"dans l’application, sans rien pouvoir modifier."_s,
        body));
    auto *buttons = new QWidget(body);
    auto *flowButtons = new FlowLayout(buttons, gap::small, gap::small);
    QPushButton *download
        = makeButton(u"Télécharger en PDF"_s, ButtonStyle::filled, u"downloadPdf"_s, buttons);
    // The button is filled, so its icon takes the colour meant to be read on the primary one.
    download->setIcon(icon(u"print"_s, palette.color(palette.onPrimary)));
    QObject::connect(download, &QPushButton::clicked, download, actions.exportSheet);
    flowButtons->addWidget(download);
    // The invitation is offered just when its callback is set; the button for the PDF doesn't
    // depend on it.
    if (actions.invite) {
        QPushButton *invite = textButton(
            u"Inviter en lecture seule"_s, u"person_add"_s, u"inviteReader"_s, {}, buttons);
        QObject::connect(invite, &QPushButton::clicked, invite, actions.invite);
        flowButtons->addWidget(invite);
    }
    column->addWidget(buttons);
    auto *card = new SectionCard({ urgency, u"À qui confier cette fiche ?"_s,
        u"À la personne qui garde les enfants, les animaux ou la maison quand vous n’êtes pas "
        u"là."_s,
        {}, {}, body, {} });
    card->setObjectName(u"purposeCard"_s);
    return card;
}

} // namespace toravel::emergency
