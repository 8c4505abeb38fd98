/*
 * Supplies the interface's colours, fonts and style sheet, and switches them between a light and a
 * dark theme at run time. One pointer names the palette in force: applyTheme moves it first, then
 * rebuilds the QPalette and the style sheet from it. followAppearance applies the theme once at
 * the start and again on each change signal, laying a fading picture of the old look over the open
 * windows beforehand. Fonts are registered once, then built on demand and cached per thread. A
 * fixed table gives each kind of item its label, colours and icon name, with one entry as the
 * fallback.
 */
#include "design.h"

#include "core/logging.h"
#include "data/appearance.h"
#include "ui/components/box_style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QResource>
#include <QWidget>

#include <algorithm>
#include <array>
#include <map>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// Values are matched to the fields of Palette by position, so a field added to or moved in the
// struct needs the same change here and in darkPalette. Each is 0xAARRGGBB: the shadow's 0x14 is
// an alpha of 20 out of 255, about 8 %, while the others are opaque.
constexpr Palette lightPalette {
    Palette::Brightness::light,
    0xFF146958, // primary
    0xFFFFFFFF, // onPrimary
    0xFF1C2B27, // ink
    0xFF5E6D67, // muted
    0xFFF4F6F4, // background
    0xFFFFFFFF, // surface
    0xFFF1F3F2, // raised
    0xFFE0E6E2, // line
    0xFFCDD5D0, // outline
    0xFF9FB0A8, // drawing
    0xFFB0BAB5, // idle
    0xFFD6EEE4, // selected
    0xFFDFF0E9, // soft
    0xFFEAF5F0, // highlight
    0xFFA45A00, // warning
    0xFFFFF1DC, // warningTint
    0xFFE08A00, // caution
    0xFFFFF4DE, // cautionTint
    0xFFB3261E, // danger
    0xFFFCE8E6, // dangerTint
    0xFFF2C6C2, // dangerLine
    0x14000000, // shadow
};

// Same field order as lightPalette. The shadow is stronger here, alpha 0x66 or 102 out of 255,
// which is 40 %.
constexpr Palette darkPalette {
    Palette::Brightness::dark,
    0xFF5CC6A2, // primary
    0xFF00382B, // onPrimary
    0xFFE2E9E6, // ink
    0xFF9AABA4, // muted
    0xFF0F1513, // background
    0xFF19211E, // surface
    0xFF222C29, // raised
    0xFF2E3A36, // line
    0xFF3D4B46, // outline
    0xFF5A6A64, // drawing
    0xFF5E6C67, // idle
    0xFF1F4A3D, // selected
    0xFF173B30, // soft
    0xFF14302A, // highlight
    0xFFF2B35B, // warning
    0xFF3B2B12, // warningTint
    0xFFF5A623, // caution
    0xFF3A2C12, // cautionTint
    0xFFFF8A80, // danger
    0xFF3D1C1A, // dangerTint
    0xFF6E2C27, // dangerLine
    0x66000000, // shadow
};

// Starts on the light palette, so a colour read before the first applyTheme is a light one and the
// pointer is never null. It is read and written without a lock, so its users belong on the GUI
// thread.
const Palette *themePalette = &lightPalette;

// One domain and the one or two kinds that lead to it. The kinds are views that own no text, so
// they must point at literals; a row with a single kind leaves the second view empty.
struct DomainRow {
    std::array<QStringView, 2> kinds;
    Domain domain;
};

const std::array<DomainRow, 13> &domainRows()
{
    // Built at the first call and kept until the program ends, which is what lets domainOf hand
    // out references into it. A kind should stand in one row only, because the search stops at the
    // first match.
    static const std::array<DomainRow, 13> rows { {
        { { u"panel", u"circuit" },
            { QStringLiteral("Électricité"), 0xFF9A6200, 0xFFFFF2D4,
                QStringLiteral("electric_bolt_outlined") } },
        { { u"plumbing", {} },
            { QStringLiteral("Plomberie"), 0xFF1F63A8, 0xFFE1EDFA,
                QStringLiteral("water_drop_outlined") } },
        { { u"equipment", {} },
            { QStringLiteral("Équipements"), 0xFF4F5F68, 0xFFE8EDEF,
                QStringLiteral("kitchen_outlined") } },
        { { u"plant", {} },
            { QStringLiteral("Jardin"), 0xFF3A7634, 0xFFE4F1E0, QStringLiteral("yard_outlined") } },
        { { u"task", {} },
            { QStringLiteral("Rappels"), 0xFF146958, 0xFFDFF0E9, QStringLiteral("task_alt") } },
        { { u"document", {} },
            { QStringLiteral("Documents"), 0xFF85652F, 0xFFF3EBDD,
                QStringLiteral("description_outlined") } },
        { { u"vehicle", u"intervention" },
            { QStringLiteral("Véhicules"), 0xFF4451A3, 0xFFE6E8F7,
                QStringLiteral("directions_car_outlined") } },
        { { u"event", {} },
            { QStringLiteral("Agenda"), 0xFF7D3C98, 0xFFF1E6F5,
                QStringLiteral("event_outlined") } },
        { { u"project", {} },
            { QStringLiteral("Travaux"), 0xFF9A4A24, 0xFFF8E7DE,
                QStringLiteral("construction_outlined") } },
        { { u"pet", {} },
            { QStringLiteral("Animaux"), 0xFFA63D6F, 0xFFF8E3ED,
                QStringLiteral("pets_outlined") } },
        { { u"person", {} },
            { QStringLiteral("Famille"), 0xFFA63D6F, 0xFFF8E3ED,
                QStringLiteral("family_restroom_outlined") } },
        { { u"meter", {} },
            { QStringLiteral("Compteurs"), 0xFF00796B, 0xFFDDF2EF,
                QStringLiteral("speed_outlined") } },
        { { u"note", {} },
            { QStringLiteral("Notes"), 0xFF7C6F00, 0xFFF5F1D0,
                QStringLiteral("sticky_note_2_outlined") } },
    } };
    return rows;
}

// Logical pixels to points at the 96 dots per inch that Qt takes as one logical pixel each.
constexpr qreal pointsPerPixel = 0.75;

// Writes a colour the way a Qt style sheet reads it. Opaque colours give the short form,
// 0xFF146958 becoming "#146958"; others keep their alpha on the 0 to 255 scale, 0x14000000
// becoming "rgba(0, 0, 0, 20)".
QString hex(QRgb rgba)
{
    const QColor c = QColor::fromRgba(rgba);
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

// Formats a pixel size for the style sheet in the same unit interfaceFont uses, so both scale
// alike: 13.5 pixels give "10.125pt". QString::number ignores the locale, so the decimal mark is a
// point, as the sheet's syntax requires.
QString points(qreal pixels)
{
    return QString::number(pixels * pointsPerPixel, 'f', 3) + u"pt"_s;
}

} // namespace

const Palette &Palette::light()
{
    return lightPalette;
}

const Palette &Palette::dark()
{
    return darkPalette;
}

// Adapts a colour picked for light backgrounds. The light theme returns it untouched; the dark one
// keeps hue and alpha, takes a fifth off the saturation and lifts the lightness to at least 0.68.
// For 0xFF3A7634 the lightness goes from 0.33 to 0.68 and the saturation from about 0.39 to 0.31.
QColor Palette::accent(QColor c) const
{
    if (!isDark())
        return c;
    float hue = 0, saturation = 0, lightness = 0, alpha = 1;
    c.getHslF(&hue, &saturation, &lightness, &alpha);
    return QColor::fromHslF(hue, saturation * 0.8f, std::max(lightness, 0.68f), alpha);
}

// Mixes the accent into the surface colour channel by channel, giving an opaque result that needs
// no blending when painted. In the dark theme, an accent red of 200 over the surface's 25 gives
// 200 * 0.2 + 25 * 0.8 = 60. Since accent is applied here, callers pass the plain colour.
QColor Palette::tintOf(QColor c) const
{
    const QColor top = accent(c);
    const QColor under = color(surface);
    const qreal opacity = isDark() ? 0.2 : 0.12;
    const auto blend
        = [opacity](int over, int below) { return qRound(over * opacity + below * (1 - opacity)); };
    return QColor(blend(top.red(), under.red()), blend(top.green(), under.green()),
        blend(top.blue(), under.blue()));
}

// The reference is to one of the two fixed palettes, not to "whichever is current": one kept
// across a change of theme goes on giving the old colours, so ask again each time.
const Palette &currentPalette()
{
    return *themePalette;
}

// Takes the role as a pointer to member, for example &Palette::ink, and reads it from the palette
// in force at the time of the call. The returned colour is a plain value and does not follow later
// changes.
QColor paletteColor(QRgb Palette::*role)
{
    return QColor::fromRgba(themePalette->*role);
}

// The light theme uses the tint written in the table; the dark one ignores it and derives a tint
// from the domain's main colour, as the pale table values are made for light surfaces.
QColor Domain::tintIn(const Palette &palette) const
{
    if (palette.isDark())
        return palette.tintOf(QColor::fromRgba(color));
    return QColor::fromRgba(tint);
}

// Finds the domain of a kind by a linear, case-sensitive search. An unknown kind gets the same
// "Maisons" entry as an empty one, so callers always receive a valid reference, good until the
// program ends.
const Domain &domainOf(QStringView kind)
{
    static const Domain homes { QStringLiteral("Maisons"), 0xFF146958, 0xFFDFF0E9,
        QStringLiteral("home_outlined") };
    // Must come before the search: rows with a single kind hold an empty view in their second
    // slot, and an empty kind would match the first of these, "Plomberie".
    if (kind.isEmpty())
        return homes;
    for (const DomainRow &row : domainRows()) {
        if (std::find(row.kinds.begin(), row.kinds.end(), kind) != row.kinds.end())
            return row.domain;
    }
    return homes;
}

// Registers the shipped fonts on the first call and returns that first result ever after; a
// failure is not tried again. Qt's font database needs the application object, so call it only
// once that exists.
bool loadFonts()
{
    static const bool loaded = [] {
        bool all = true;
        for (const auto *file :
            { ":/toravel/fonts/roboto-regular.ttf", ":/toravel/fonts/roboto-medium.ttf",
                ":/toravel/fonts/roboto-bold.ttf", ":/toravel/fonts/material-icons.ttf" }) {
            // Registered with their bytes rather than their path: a face made from a path
            // in the resources reads the whole file into a copy of its own, one for every
            // weight drawn, while from the bytes every face shares them. The files are
            // stored uncompressed, so these bytes are the library's own, never a copy.
            const QResource resource(QString::fromLatin1(file));
            // A negative id is Qt's sign of failure. The loop carries on, so one bad file is
            // logged and makes the result false without keeping the other fonts from loading.
            if (QFontDatabase::addApplicationFontFromData(resource.uncompressedData()) < 0) {
                qCWarning(lcUi) << "Font not loaded:" << file;
                all = false;
            }
        }
        // The interface family is a name of our own, so that no font of the machine can be
        // picked for it: it always resolves to the shipped files.
        QFont::insertSubstitution(interfaceFamily.toString(), QStringLiteral("Roboto"));
        return all;
    }();
    return loaded;
}

// Returns a font of the interface family for a size in pixels, set in points: 12.5 pixels become
// 9.375 points. The result is a copy, so a caller may change its spacing, as textFont does,
// without touching the cached one.
QFont interfaceFont(qreal pixels, int weight)
{
    // Pages ask for the same dozen fonts by the hundred as they build their rows, and making
    // one from its family name costs more than copying a made one. A font only describes what
    // it asks for, so one made before the shipped fonts are loaded serves as well.
    thread_local std::map<std::pair<qreal, int>, QFont> made;
    const std::pair key { pixels, weight };
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    QFont font(interfaceFamily.toString());
    font.setPointSizeF(pixels * pointsPerPixel);
    font.setWeight(QFont::Weight(weight));
    made.emplace(key, font);
    return font;
}

// Single place where each text style gets its size and weight. The sizes are in pixels and go
// through interfaceFont's cache.
QFont textFont(TextStyle style)
{
    switch (style) {
    case TextStyle::headlineSmall: {
        QFont font = interfaceFont(24, QFont::Bold);
        // Changes only this copy. Set on the cached font, the tighter spacing would reach every
        // other user of 24 pixel bold.
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
        return font;
    }
    case TextStyle::titleLarge:
        return interfaceFont(19, QFont::Bold);
    case TextStyle::titleMedium:
        return interfaceFont(16, QFont::DemiBold);
    case TextStyle::bodyLarge:
        return interfaceFont(15);
    case TextStyle::bodyMedium:
        return interfaceFont(14);
    case TextStyle::bodySmall:
        return interfaceFont(12.5);
    case TextStyle::labelLarge:
        return interfaceFont(14, QFont::DemiBold);
    case TextStyle::appBarTitle:
        return interfaceFont(20, QFont::Bold);
    }
    // Reached only by a value outside the enumerators above; it falls back to the bodyMedium font.
    return interfaceFont(14);
}

// For code that paints its own text. applyTextStyle makes the same choice, muted for bodySmall and
// ink for the rest, through a property, so the two have to change together.
QColor textColor(TextStyle style, const Palette &palette)
{
    return palette.color(style == TextStyle::bodySmall ? palette.muted : palette.ink);
}

namespace {

// Names that the "textStyle" property may hold, with the palette role of each. styleSheetOf writes
// one rule per row and textStyleRole searches the same rows, so a new row serves both at once.
const std::array<std::pair<QStringView, QRgb Palette::*>, 5> &textStyles()
{
    static const std::array<std::pair<QStringView, QRgb Palette::*>, 5> styles { {
        { u"muted", &Palette::muted },
        { u"ink", &Palette::ink },
        { u"primary", &Palette::primary },
        { u"danger", &Palette::danger },
        { u"warning", &Palette::warning },
    } };
    return styles;
}

} // namespace

// Gives the role rather than a colour, so the caller can read it from any palette. An unknown name
// gives a null pointer to member, which must be tested before use.
QRgb Palette::*textStyleRole(QStringView name)
{
    for (const auto &[style, role] : textStyles()) {
        if (style == name)
            return role;
    }
    return nullptr;
}

// Sets the font directly and leaves the colour to the rules styleSheetOf writes for "textStyle".
// Qt matches such property selectors when it polishes a widget, so call this before the widget is
// first shown; later, a new colour appears only after another polish.
void applyTextStyle(QWidget *widget, TextStyle style)
{
    widget->setFont(textFont(style));
    // The colour follows the theme through the style sheet, so a change of theme needs no
    // call here.
    widget->setProperty("textStyle", style == TextStyle::bodySmall ? u"muted"_s : u"ink"_s);
}

// Both spacings are set to zero explicitly, which marks them as chosen: a font left unset in these
// would take them from the font it is resolved against.
TabLabelStyle tabLabelStyle(const Palette &palette, qreal size)
{
    QFont font = interfaceFont(size, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    font.setWordSpacing(0);
    return { font, palette.color(palette.ink), palette.color(palette.muted), 1.3 };
}

// Covers what is drawn from the QPalette rather than from the style sheet. Active and inactive
// windows get the same colours, so losing the focus changes nothing; tooltips are inverted, with
// ink as background, as in the sheet's QToolTip rule.
QPalette qtPaletteOf(const Palette &p)
{
    QPalette qt;
    const QColor ink = p.color(p.ink);
    const QColor muted = p.color(p.muted);
    for (const auto group : { QPalette::Active, QPalette::Inactive }) {
        qt.setColor(group, QPalette::Window, p.color(p.background));
        qt.setColor(group, QPalette::WindowText, ink);
        qt.setColor(group, QPalette::Base, p.color(p.surface));
        qt.setColor(group, QPalette::AlternateBase, p.color(p.raised));
        qt.setColor(group, QPalette::Text, ink);
        qt.setColor(group, QPalette::Button, p.color(p.surface));
        qt.setColor(group, QPalette::ButtonText, ink);
        qt.setColor(group, QPalette::BrightText, p.color(p.onPrimary));
        qt.setColor(group, QPalette::Highlight, p.color(p.primary));
        qt.setColor(group, QPalette::HighlightedText, p.color(p.onPrimary));
        qt.setColor(group, QPalette::ToolTipBase, ink);
        qt.setColor(group, QPalette::ToolTipText, p.color(p.background));
        qt.setColor(group, QPalette::PlaceholderText, muted);
        qt.setColor(group, QPalette::Link, p.color(p.primary));
        qt.setColor(group, QPalette::Mid, p.color(p.line));
        qt.setColor(group, QPalette::Dark, p.color(p.outline));
        qt.setColor(group, QPalette::Light, p.color(p.surface));
        // Built with fromRgba so that the alpha is kept; the shadow is black and would be solid
        // without it.
        qt.setColor(group, QPalette::Shadow, QColor::fromRgba(p.shadow));
    }
    // Disabled text is the ink at 38 % opacity rather than a colour of its own, so it fades
    // towards whatever lies behind it in either theme.
    QColor disabled = ink;
    disabled.setAlphaF(0.38f);
    qt.setColor(QPalette::Disabled, QPalette::Window, p.color(p.background));
    qt.setColor(QPalette::Disabled, QPalette::Base, p.color(p.surface));
    qt.setColor(QPalette::Disabled, QPalette::Button, p.color(p.surface));
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        qt.setColor(QPalette::Disabled, role, disabled);
    return qt;
}

// Builds the whole sheet from a template whose %names are replaced by plain text substitution. A
// name missing from the table below would stay in the sheet as it is and spoil its rule, so a new
// one needs an entry there and a larger array size.
QString styleSheetOf(const Palette &p)
{
    // Danger buttons carry the light text of a filled button in the light palette; on the
    // pale red of the dark palette a dark text reads better.
    const QRgb onDanger = p.isDark() ? p.dangerTint : p.onPrimary;
    // Borders and padding are balanced so that focus does not move the content: a field has 1 + 13
    // pixels at rest and 2 + 12 with focus, 14 both times. The order of rules counts too, since
    // the later of two equally specific ones wins: a checked segment keeps its selected background
    // under the pointer because its rule follows the hover one.
    QString sheet = uR"(
* { font-family: "%family"; }
QMainWindow, QStackedWidget, QScrollArea, QScrollArea > QWidget > QWidget { background: %background; }
QWidget { color: %ink; }
%textStyles
QFrame[notice="warning"] { background: %warningTint; border: none; border-radius: 12px; }
QFrame[notice="warning"] QLabel { background: transparent; }
QPlainTextEdit[plainValue="true"] { background: transparent; border: none; }
QFrame[qrBox="true"] { background: #ffffff; border: 1px solid %line; border-radius: 16px; }
QDialog { background: %surface; }
QDialog[ownFrame="true"] { border: 1px solid %outline; }
QDialog QScrollArea, QDialog QScrollArea > QWidget > QWidget { background: %surface; }
QWidget#sidebar, QWidget#bottomBar, QWidget#sidebarContent { background: %surface; }
QScrollArea#sidebarScroll { background: %surface; }
QFrame#brandPanel { background: %brand; }
QFrame#brandPanel QLabel { color: white; background: transparent; }
QScrollArea#welcomeScroll, QWidget#welcomePage { background: %surface; }
QWidget#sideLine, QWidget#bottomLine { background: %line; }
QToolTip { background: %ink; color: %background; border: none; padding: 6px 8px; border-radius: 6px; }
QFrame[frameShape="4"], QFrame[frameShape="5"] { color: %line; background: %line; border: none; max-height: 1px; }

QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit {
  background: %surface; color: %ink; border: 1px solid %line; border-radius: 12px;
  padding: 13px; selection-background-color: %selected; selection-color: %ink;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QSpinBox:focus,
QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus { border: 2px solid %primary; padding: 12px; }
QLineEdit:disabled, QTextEdit:disabled, QComboBox:disabled { color: %muted; }
QLineEdit[bare="true"], QLineEdit[bare="true"]:focus, QPlainTextEdit[bare="true"],
QPlainTextEdit[bare="true"]:focus { background: transparent; border: none; padding: 4px 0; }
QLineEdit[struck="true"] { text-decoration: line-through; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox QAbstractItemView { background: %surface; color: %ink; selection-background-color: %selected; selection-color: %ink; border: 1px solid %line; }
QComboBox { combobox-popup: 0; }
QComboBox QAbstractItemView::item { min-height: 36px; padding: 0 8px; }
QListView#suggestions { background: %surface; color: %ink; border: 1px solid %line; border-radius: 8px; }
QListView#suggestions::item { padding: 8px; border-radius: 6px; }
QListView#suggestions::item:selected, QListView#suggestions::item:hover { background: %selected; color: %ink; }

QPushButton {
  min-height: 46px; min-width: 46px; padding: 0 20px; border-radius: 12px;
  background: %surface; color: %primary; border: 1px solid %line; font-weight: 600;
}
QPushButton:hover { background: %highlight; }
QPushButton:disabled { color: %idle; }
QPushButton[variant="filled"] { background: %primary; color: %onPrimary; border: none; min-height: 48px; min-width: 48px; }
QPushButton[variant="filled"]:hover { background: %primaryHover; }
QPushButton[variant="filled"]:disabled { background: %line; color: %muted; }
QPushButton[variant="danger"] { background: %danger; color: %onDanger; border: none; min-height: 48px; min-width: 48px; }
QPushButton[variant="danger"]:disabled { background: %line; color: %muted; }
QPushButton[variant="text"] { background: transparent; border: none; min-height: 44px; min-width: 48px; padding: 0 12px; }
QPushButton[variant="text"]:hover { background: %highlight; }
QPushButton[variant="text"][tone="danger"] { color: %danger; }
QPushButton[variant="tonal"] { background: %selected; color: %primary; border: none; min-height: 44px; padding: 0 16px; }
QPushButton[variant="tonal"]:hover { background: %highlight; }
QPushButton[variant="tonal"]:disabled { background: %line; color: %muted; }
QToolButton { background: transparent; border: 2px solid transparent; border-radius: 20px; min-width: 40px; min-height: 40px; color: %ink; }
QToolButton:hover { background: %highlight; }
QToolButton[menu="true"]::menu-indicator { image: none; width: 0; }
QToolButton[outlined="true"] { border: 1px solid %outline; padding: 1px; }
QToolButton[outlined="true"]:disabled { border-color: %line; }

QPushButton[variant="fab"] {
  background: %primary; color: %onPrimary; border: none; border-radius: 16px;
  min-height: 56px; padding: 0 20px 0 16px; font-weight: 600;
}
QPushButton[variant="fab"]:hover { background: %primaryHover; }

QWidget[segmented="true"] { background: %surface; border: 1px solid %line; border-radius: 14px; }
QPushButton[segment="true"] {
  min-height: 36px; min-width: 0; padding: 0 14px; border: none; border-radius: 10px;
  background: transparent; color: %ink; font-weight: 500;
}
QPushButton[segment="true"]:hover { background: %highlight; }
QPushButton[segment="true"]:checked { background: %selected; color: %primary; font-weight: 600; }

QFrame[search="true"] { background: %surface; border: 1px solid %line; border-radius: 22px; min-height: 44px; }
QFrame[search="true"] QLineEdit, QFrame[search="true"] QLineEdit:focus { border: none; background: transparent; padding: 10px 0; }

QWidget#syncStatus, QWidget#syncStatusCompact { background: transparent; padding: 0 8px; border-radius: 12px; }
QWidget#syncStatus[tone="warning"], QWidget#syncStatusCompact[tone="warning"] { color: %warning; }
QWidget#syncStatus[tone="muted"], QWidget#syncStatusCompact[tone="muted"] { color: %muted; }
QWidget#syncStatusCompact { margin-right: 4px; }

QPushButton[chip="true"] {
  min-height: 32px; min-width: 0; padding: 0 12px; border-radius: 10px; border: 1px solid %line;
  background: %surface; color: %ink; font-size: %chipSize; font-weight: 400;
}
QPushButton[chip="true"]:checked { background: %selected; border-color: %selected; }
QPushButton[chip="true"]:disabled { color: %muted; }

QFrame[card="true"] { background: %surface; border: 1px solid %line; border-radius: 16px; }
QFrame[card="true"] QLabel { background: transparent; border: none; }
QFrame[card="true"][highlighted="true"] { background: %highlight; }
QFrame[card="caution"] { background: %cautionTint; border: none; border-radius: 16px; }
QFrame[card="caution"] QLabel { background: transparent; border: none; }
QLabel#rowHint { background: %surface; border: 1px solid %line; border-radius: 8px; padding: 4px 8px; }

QWidget#panelSheet, QWidget#panelFrame, QWidget#panelBody { background: %surface; }
QWidget#panelSheet QScrollArea, QWidget#panelFrame QScrollArea { background: %surface; }
QWidget#panelSheet { border-top-left-radius: 20px; border-top-right-radius: 20px; }
QWidget#toast { background: %ink; border-radius: 12px; }
QWidget#toast QLabel { color: %background; background: transparent; }
QWidget#toast QPushButton { background: transparent; border: none; color: %selected; min-height: 36px; }

QCalendarWidget QWidget { alternate-background-color: %surface; }
QCalendarWidget QAbstractItemView { background: %surface; color: %ink; selection-background-color: %primary; selection-color: %onPrimary; }
QCalendarWidget QToolButton { color: %ink; min-width: 32px; font-weight: 600; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background: %surface; }
QCalendarWidget QMenu { background: %surface; color: %ink; }
QCalendarWidget QSpinBox { padding: 2px; border-radius: 6px; }

QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: %outline; border-radius: 3px; min-height: 32px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:horizontal { background: %outline; border-radius: 3px; min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
* { outline: none; }
/* A focused button keeps its size and its whole label: the frame takes from the padding what it adds. */
QPushButton:focus { border: 2px solid %primary; padding: 0 19px; }
QPushButton[variant="text"]:focus { border: 2px solid %primary; padding: 0 10px; }
QPushButton[variant="tonal"]:focus { border: 2px solid %primary; padding: 0 14px; }
QPushButton[chip="true"]:focus { border: 2px solid %primary; padding: 0 11px; }
QPushButton[segment="true"]:focus { border: 2px solid %primary; padding: 0 12px; }
QPushButton[variant="filled"]:focus, QPushButton[variant="danger"]:focus { border: 2px solid %ink; padding: 0 18px; }
QPushButton[variant="fab"]:focus { border: 2px solid %ink; padding: 0 18px 0 14px; }
QToolButton:focus { border: 2px solid %primary; }
QToolButton[outlined="true"]:focus { border: 2px solid %primary; padding: 0; }
QMenu { background: %surface; color: %ink; border: 1px solid %line; padding: 4px; }
QMenu::item { padding: 8px 16px; border-radius: 8px; }
QMenu::item:selected { background: %selected; }
)"_s;
    // Replacements run in this order over the whole sheet, each on the result of the one before. A
    // name that begins with another must therefore precede it, as "%warningTint" does "%warning";
    // the other way round, the sheet would be left with a colour followed by "Tint".
    const std::array<std::pair<QString, QString>, 21> values { {
        { u"%family"_s, interfaceFamily.toString() },
        { u"%background"_s, hex(p.background) },
        { u"%surface"_s, hex(p.surface) },
        { u"%ink"_s, hex(p.ink) },
        { u"%muted"_s, hex(p.muted) },
        { u"%line"_s, hex(p.line) },
        { u"%outline"_s, hex(p.outline) },
        { u"%selected"_s, hex(p.selected) },
        { u"%highlight"_s, hex(p.highlight) },
        { u"%primaryHover"_s, p.primaryHover().name() },
        { u"%primary"_s, hex(p.primary) },
        { u"%onPrimary"_s, hex(p.onPrimary) },
        { u"%onDanger"_s, hex(onDanger) },
        { u"%danger"_s, hex(p.danger) },
        { u"%idle"_s, hex(p.idle) },
        { u"%chipSize"_s, points(13.5) },
        { u"%soft"_s, hex(p.soft) },
        { u"%cautionTint"_s, hex(p.cautionTint) },
        { u"%warningTint"_s, hex(p.warningTint) },
        { u"%warning"_s, hex(p.warning) },
        // The welcome screen's brand side keeps the light green in both themes.
        { u"%brand"_s, hex(Palette::light().primary) },
    } };
    // One colour rule per row of textStyles, with the colour already written out. The line break
    // is part of the text replaced, since each rule brings its own.
    QString styles;
    for (const auto &[name, role] : textStyles())
        styles += u"QWidget[textStyle=\"%1\"] { color: %2; }\n"_s.arg(name, hex(p.*role));
    sheet.replace(u"%textStyles\n"_s, styles);
    // Longer names first in the table above, so "%primaryHover" is not cut by "%primary".
    for (const auto &[name, value] : values)
        sheet.replace(name, value);
    return sheet;
}

// Puts one theme in force across the application; it can be called again at any time, and
// followAppearance does so at each change. All of it is redone even when the theme is the same,
// except the fonts and the style, which are set up once.
void applyTheme(QApplication &application, bool dark)
{
    loadFonts();
    // Moved before the palette and the sheet are set, because setting them sends change events to
    // the widgets, and a handler that asks for currentPalette then must get the new one.
    themePalette = dark ? &darkPalette : &lightPalette;
    application.setFont(textFont(TextStyle::bodyMedium));
    // Once: under a style sheet the application's style reads as the sheet's own.
    if (!application.property("boxStyle").toBool()) {
        // The application takes ownership of the style. The property set next is the mark that it
        // is in place; before the first call it is unset and reads as false.
        application.setStyle(new BoxStyle);
        application.setProperty("boxStyle", true);
    }
    application.setPalette(qtPaletteOf(*themePalette));
    application.setStyleSheet(styleSheetOf(*themePalette));
}

namespace {

// The window as it looked, laid over it and faded out, so a change of theme eases in.
void crossFade(QWidget *window)
{
    auto *veil = new QLabel(window);
    veil->setObjectName(QStringLiteral("themeVeil"));
    // Taken while the window still shows the old theme, so crossFade has to run before applyTheme.
    // The veil itself is not in the picture, as a new child stays hidden until show is called.
    veil->setPixmap(window->grab());
    veil->setGeometry(window->rect());
    // Lets clicks through to the widgets below while the veil fades, so the window stays usable
    // during those 200 milliseconds.
    veil->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *effect = new QGraphicsOpacityEffect(veil);
    veil->setGraphicsEffect(effect);
    veil->show();
    veil->raise();
    // The effect and the animation both belong to the veil, and the veil to the window: closing
    // down the window mid-fade takes all three with it.
    auto *fade = new QPropertyAnimation(effect, "opacity", veil);
    fade->setDuration(200);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    // Deleting the veil ends everything made here. It is deferred because the signal comes from
    // the animation, a child of the veil, which must not be destroyed while still emitting.
    QObject::connect(fade, &QPropertyAnimation::finished, veil, &QObject::deleteLater);
    fade->start();
}

} // namespace

// Call once at start-up: a second call would add a second connection, and each change would be
// handled twice. Both objects are held by reference; the connection ends with appearance, so
// application has to live at least as long as the last change signal.
void followAppearance(QApplication &application, Appearance &appearance)
{
    applyTheme(application, appearance.dark());
    QObject::connect(&appearance, &Appearance::changed, &appearance, [&application, &appearance] {
        const bool dark = appearance.dark();
        // currentPalette still names the old theme here, as applyTheme comes last. A change signal
        // that leaves dark or light as it was skips the fade but still applies the theme again.
        if (dark != currentPalette().isDark()) {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                // Only plain windows that can be seen are faded. Dialogs, popups and tooltips have
                // other window types and switch at once, and a hidden or minimized window would
                // gain nothing from a picture of itself.
                if (window->isVisible() && !window->isMinimized()
                    && window->windowType() == Qt::Window)
                    crossFade(window);
            }
        }
        applyTheme(application, dark);
    });
}

} // namespace toravel
