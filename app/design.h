#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRgb>
#include <QString>
#include <QStringView>

QT_BEGIN_NAMESPACE
class QApplication;
class QWidget;
QT_END_NAMESPACE

namespace toravel {

class Appearance;

// The spacings the pages repeat, in logical pixels: margins, gaps between rows and between
// the controls of a row.
namespace gap {
inline constexpr int tiny = 4;
inline constexpr int small = 8;
inline constexpr int medium = 12;
inline constexpr int large = 16;
inline constexpr int wide = 24;
} // namespace gap

// The height of every page's bar, and the corner radius of rows, buttons and fields.
inline constexpr int appBarHeight = 64;
inline constexpr int cornerRadius = 12;

// The colours every screen draws with. There are exactly two: light and dark.
struct Palette {
    enum class Brightness { light, dark };

    Brightness brightness;
    QRgb primary; // brand green: filled buttons, selected items, initials in avatars
    QRgb onPrimary; // text and icons on primary
    QRgb ink; // main text; label of the selected tab
    QRgb muted; // secondary text and icons
    QRgb background; // page and app-bar background
    QRgb surface; // cards, fields, sidebar, dialogs, sheets, navigation bar
    QRgb raised; // the electrical-panel board
    QRgb line; // dividers and borders
    QRgb outline; // outlines
    QRgb drawing; // strokes of the panel and manifold drawings
    QRgb idle; // free or empty slots
    QRgb selected; // selection, navigation indicator, avatar background
    QRgb soft; // default pill background
    QRgb highlight; // highlighted cards
    QRgb warning; // warning text
    QRgb warningTint; // warning background
    QRgb caution;
    QRgb cautionTint;
    QRgb danger; // errors, destructive actions, the emergency entry
    QRgb dangerTint;
    QRgb dangerLine;
    QRgb shadow;

    static const Palette &light();
    static const Palette &dark();

    bool isDark() const { return brightness == Brightness::dark; }

    // A domain colour made readable on this palette: unchanged in light; in dark, lightness
    // raised to at least 0.68 and saturation reduced by a fifth.
    QColor accent(QColor c) const;
    // accent(c) at 12 % (light) or 20 % (dark) over surface, as an opaque colour.
    QColor tintOf(QColor c) const;

    QColor color(QRgb member) const { return QColor::fromRgba(member); }
    // Primary under the pointer: a filled button's hover.
    QColor primaryHover() const { return color(primary).darker(isDark() ? 90 : 115); }
};

// The palette of the theme in force, light until a theme is applied.
const Palette &currentPalette();
// One colour of that palette: paletteColor(&Palette::muted).
QColor paletteColor(QRgb Palette::*role);

// The visual identity of a kind of record.
struct Domain {
    QString label;
    QRgb color;
    QRgb tint;
    QString icon; // a name of the icon table (ui/icons.h)

    QColor colorIn(const Palette &palette) const { return palette.accent(QColor::fromRgba(color)); }
    // The stored tint in light; computed from the colour in dark.
    QColor tintIn(const Palette &palette) const;
};

// Identity of a record kind, compared exactly; any kind not listed is a home ("Maisons").
const Domain &domainOf(QStringView kind);

// The family every text of the interface is set in; the fonts ship in the resources.
inline constexpr QStringView interfaceFamily = u"ToravelSans";

// Registers the shipped fonts (once) and names the interface family. False when a font file
// is missing from the resources.
bool loadFonts();

// A font of the interface family at a size in logical pixels (fractions kept).
QFont interfaceFont(qreal pixels, int weight = QFont::Normal);

// The text styles of the theme.
enum class TextStyle {
    headlineSmall, // 24, bold, ink
    titleLarge, // 19, bold, ink
    titleMedium, // 16, semi-bold, ink
    bodyLarge, // 15, ink
    bodyMedium, // 14, ink
    bodySmall, // 12.5, muted
    labelLarge, // 14, semi-bold
    appBarTitle, // 20, bold, ink
};
QFont textFont(TextStyle style);
QColor textColor(TextStyle style, const Palette &palette);
// Sets the font and colour of a style on a widget (a label, mostly).
void applyTextStyle(QWidget *widget, TextStyle style);
// The colour a widget's "textStyle" property names ("muted", "ink", "primary", "danger",
// "warning"), which the style sheet gives it; null for any other name.
QRgb Palette::*textStyleRole(QStringView name);

// The label of a navigation tab: medium weight, ink when selected, muted otherwise.
struct TabLabelStyle {
    QFont font;
    QColor selected;
    QColor unselected;
    qreal lineHeight = 1.3;
};
TabLabelStyle tabLabelStyle(const Palette &palette, qreal size = 12);

// The standard Qt palette and the one style sheet built from a palette.
QPalette qtPaletteOf(const Palette &palette);
QString styleSheetOf(const Palette &palette);

// Loads the fonts and applies the light or dark theme to the whole application. Every widget
// restyles in place; nothing is rebuilt.
Q_DECL_EXPORT void applyTheme(QApplication &application, bool dark);
// Applies the theme the appearance asks for now and again whenever it changes (a choice of
// the user or of the desktop while it is followed).
Q_DECL_EXPORT void followAppearance(QApplication &application, Appearance &appearance);

} // namespace toravel
