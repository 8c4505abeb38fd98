/*
 * Pins down the values and rules that the look of the application rests on: palette colours, the
 * identity of each kind of object, fonts, icons and the change of theme. Expected colours are
 * mostly written out as numbers instead of being read from the palette, so a change to one of them
 * fails here until it is made in both places. The palette and domain tests only read constants,
 * while the theme tests change the one QApplication that the tests share and leave it in light.
 */
#include "design.h"

#include "data/appearance.h"
#include "support/async.h"
#include "ui/components/icons.h"
#include "ui/scope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QResource>
#include <QWidget>

#include <stdexcept>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;

// One colour of the palette with its expected value in each theme. The pointer to member lets a
// single row read the same field from both palettes, and the name is there for failure messages.
struct PaletteRow {
    const char *member;
    QRgb Palette::*field;
    QRgb light;
    QRgb dark;
};

TEST(Palette, EveryColourIsPinned)
{
    // The values are written as alpha, red, green, blue. The shadow is the one colour that is not
    // opaque.
    const PaletteRow rows[] = {
        { "primary", &Palette::primary, 0xFF146958, 0xFF5CC6A2 },
        { "onPrimary", &Palette::onPrimary, 0xFFFFFFFF, 0xFF00382B },
        { "ink", &Palette::ink, 0xFF1C2B27, 0xFFE2E9E6 },
        { "muted", &Palette::muted, 0xFF5E6D67, 0xFF9AABA4 },
        { "background", &Palette::background, 0xFFF4F6F4, 0xFF0F1513 },
        { "surface", &Palette::surface, 0xFFFFFFFF, 0xFF19211E },
        { "raised", &Palette::raised, 0xFFF1F3F2, 0xFF222C29 },
        { "line", &Palette::line, 0xFFE0E6E2, 0xFF2E3A36 },
        { "outline", &Palette::outline, 0xFFCDD5D0, 0xFF3D4B46 },
        { "drawing", &Palette::drawing, 0xFF9FB0A8, 0xFF5A6A64 },
        { "idle", &Palette::idle, 0xFFB0BAB5, 0xFF5E6C67 },
        { "selected", &Palette::selected, 0xFFD6EEE4, 0xFF1F4A3D },
        { "soft", &Palette::soft, 0xFFDFF0E9, 0xFF173B30 },
        { "highlight", &Palette::highlight, 0xFFEAF5F0, 0xFF14302A },
        { "warning", &Palette::warning, 0xFFA45A00, 0xFFF2B35B },
        { "warningTint", &Palette::warningTint, 0xFFFFF1DC, 0xFF3B2B12 },
        { "caution", &Palette::caution, 0xFFE08A00, 0xFFF5A623 },
        { "cautionTint", &Palette::cautionTint, 0xFFFFF4DE, 0xFF3A2C12 },
        { "danger", &Palette::danger, 0xFFB3261E, 0xFFFF8A80 },
        { "dangerTint", &Palette::dangerTint, 0xFFFCE8E6, 0xFF3D1C1A },
        { "dangerLine", &Palette::dangerLine, 0xFFF2C6C2, 0xFF6E2C27 },
        { "shadow", &Palette::shadow, 0x14000000, 0x66000000 },
    };
    for (const PaletteRow &row : rows) {
        SCOPED_TRACE(row.member);
        EXPECT_EQ(Palette::light().*row.field, row.light);
        EXPECT_EQ(Palette::dark().*row.field, row.dark);
    }
    EXPECT_FALSE(Palette::light().isDark());
    EXPECT_TRUE(Palette::dark().isDark());
}

TEST(Palette, AccentLeavesLightColoursAndBrightensDarkOnes)
{
    // In light, accent must return the colour untouched, even at the two extremes, black and
    // white.
    for (QRgb c : { 0xFF146958u, 0xFF9A6200u, 0xFF000000u, 0xFFFFFFFFu })
        EXPECT_EQ(Palette::light().accent(QColor::fromRgba(c)).rgba(), c);

    // The brand green, lightness 0.24, comes up to 0.68 with four fifths of its saturation.
    const QColor brand = Palette::dark().accent(QColor::fromRgba(0xFF146958));
    // The saturation goes from 0.68 to 0.544. At lightness 0.68 the channels then run from 0.506
    // to 0.854, which is 0x81 for red and 0xDA for green, and blue lies four fifths of the way up,
    // at 0xC8. The margin of 1 allows for rounding.
    EXPECT_NEAR(brand.red(), 0x81, 1);
    EXPECT_NEAR(brand.green(), 0xDA, 1);
    EXPECT_NEAR(brand.blue(), 0xC8, 1);

    // Already light enough: the lightness stays, the saturation loses a fifth.
    const QColor pale = QColor::fromHslF(0.5f, 0.5f, 0.8f);
    const QColor accented = Palette::dark().accent(pale);
    EXPECT_NEAR(accented.lightnessF(), 0.8, 0.01);
    EXPECT_NEAR(accented.hslSaturationF(), 0.4, 0.01);
}

TEST(Palette, TintOfBlendsTheAccentOverTheSurface)
{
    // Light: 12 % of the colour over white.
    const QColor light = Palette::light().tintOf(QColor::fromRgba(0xFF146958));
    // The blend is worked out in advance into an opaque colour, so a tint looks the same whatever
    // lies beneath it.
    EXPECT_EQ(light.alpha(), 255);
    // For red, 20 × 0.12 + 255 × 0.88 = 226.8, so 227.
    EXPECT_NEAR(light.red(), qRound(0x14 * 0.12 + 255 * 0.88), 1);
    EXPECT_NEAR(light.green(), qRound(0x69 * 0.12 + 255 * 0.88), 1);
    // Dark: 20 % of the accent over the dark surface.
    const QColor dark = Palette::dark().tintOf(QColor::fromRgba(0xFF146958));
    // 0x81 and 0xC8 are the accent found in the test above and 0x19 and 0x1E belong to the dark
    // surface: the colour is brightened first and blended afterwards. For red, 129 × 0.2 + 25 ×
    // 0.8 = 45.8, so 46.
    EXPECT_NEAR(dark.red(), qRound(0x81 * 0.2 + 0x19 * 0.8), 1);
    EXPECT_NEAR(dark.blue(), qRound(0xC8 * 0.2 + 0x1E * 0.8), 1);
}

struct DomainCase {
    const char *kind;
    const char *label;
    QRgb color;
    QRgb tint;
    const char *icon;
};

TEST(Domains, EachKindHasItsIdentity)
{
    // Several kinds may share one identity, as panel and circuit do. A kind that is not known, the
    // empty one included, gets the identity of the home instead of an error.
    const DomainCase cases[] = {
        { "panel", "Électricité", 0xFF9A6200, 0xFFFFF2D4, "electric_bolt_outlined" },
        { "circuit", "Électricité", 0xFF9A6200, 0xFFFFF2D4, "electric_bolt_outlined" },
        { "plumbing", "Plomberie", 0xFF1F63A8, 0xFFE1EDFA, "water_drop_outlined" },
        { "equipment", "Équipements", 0xFF4F5F68, 0xFFE8EDEF, "kitchen_outlined" },
        { "plant", "Jardin", 0xFF3A7634, 0xFFE4F1E0, "yard_outlined" },
        { "task", "Rappels", 0xFF146958, 0xFFDFF0E9, "task_alt" },
        { "document", "Documents", 0xFF85652F, 0xFFF3EBDD, "description_outlined" },
        { "vehicle", "Véhicules", 0xFF4451A3, 0xFFE6E8F7, "directions_car_outlined" },
        { "intervention", "Véhicules", 0xFF4451A3, 0xFFE6E8F7, "directions_car_outlined" },
        { "event", "Agenda", 0xFF7D3C98, 0xFFF1E6F5, "event_outlined" },
        { "project", "Travaux", 0xFF9A4A24, 0xFFF8E7DE, "construction_outlined" },
        { "pet", "Animaux", 0xFFA63D6F, 0xFFF8E3ED, "pets_outlined" },
        { "person", "Famille", 0xFFA63D6F, 0xFFF8E3ED, "family_restroom_outlined" },
        { "meter", "Compteurs", 0xFF00796B, 0xFFDDF2EF, "speed_outlined" },
        { "note", "Notes", 0xFF7C6F00, 0xFFF5F1D0, "sticky_note_2_outlined" },
        { "home", "Maisons", 0xFF146958, 0xFFDFF0E9, "home_outlined" },
        { "household", "Maisons", 0xFF146958, 0xFFDFF0E9, "home_outlined" },
        { "", "Maisons", 0xFF146958, 0xFFDFF0E9, "home_outlined" },
        // Compared exactly: another case or a space is another kind.
        { "Plant", "Maisons", 0xFF146958, 0xFFDFF0E9, "home_outlined" },
        { "plant ", "Maisons", 0xFF146958, 0xFFDFF0E9, "home_outlined" },
    };
    for (const DomainCase &c : cases) {
        SCOPED_TRACE(c.kind);
        const Domain &domain = domainOf(QString::fromUtf8(c.kind));
        EXPECT_EQ(domain.label, QString::fromUtf8(c.label));
        EXPECT_EQ(domain.color, c.color);
        EXPECT_EQ(domain.tint, c.tint);
        EXPECT_EQ(domain.icon, QString::fromUtf8(c.icon));
        // iconCodepoint gives 0 for a name it does not know, so this catches a domain whose icon
        // is misspelt or missing from the table.
        EXPECT_NE(iconCodepoint(domain.icon), 0u) << "no glyph for the domain's icon";
    }
}

TEST(Domains, TintInLightIsTheStoredTintAndComputedInDark)
{
    const Domain &garden = domainOf(u"plant");
    // Blending 12 % of the colour over white would give a red of 58 × 0.12 + 255 × 0.88 = 231, or
    // 0xE7. Finding 0xE4 shows that the stored tint is the one used.
    EXPECT_EQ(garden.tintIn(Palette::light()).rgba(), 0xFFE4F1E0u);
    EXPECT_EQ(garden.colorIn(Palette::light()).rgba(), 0xFF3A7634u);
    EXPECT_EQ(
        garden.tintIn(Palette::dark()), Palette::dark().tintOf(QColor::fromRgba(garden.color)));
    EXPECT_EQ(
        garden.colorIn(Palette::dark()), Palette::dark().accent(QColor::fromRgba(garden.color)));
}

TEST(Fonts, TheInterfaceFamilyIsTheShippedFont)
{
    ASSERT_TRUE(loadFonts());
    // QFontInfo tells which font Qt really found, where QFont would only repeat the name that was
    // asked for. If the shipped font had not been registered, another family would appear here.
    const QFontInfo info(interfaceFont(14));
    EXPECT_EQ(info.family(), u"Roboto"_s);
    EXPECT_EQ(QFontInfo(interfaceFont(14, QFont::Bold)).weight(), int(QFont::Bold));
    // The PDF exports read the same files.
    EXPECT_TRUE(QFile::exists(u":/toravel/fonts/roboto-regular.ttf"_s));
    EXPECT_TRUE(QFile::exists(u":/toravel/fonts/roboto-medium.ttf"_s));
    EXPECT_TRUE(QFile::exists(u":/toravel/fonts/roboto-bold.ttf"_s));
}

TEST(Fonts, AreRegisteredFromTheLibrarysOwnBytes)
{
    // Stored compressed, a font would be inflated into a copy of its own at start.
    for (const char *file :
        { ":/toravel/fonts/roboto-regular.ttf", ":/toravel/fonts/roboto-medium.ttf",
            ":/toravel/fonts/roboto-bold.ttf", ":/toravel/fonts/material-icons.ttf" }) {
        SCOPED_TRACE(file);
        const QResource resource(QString::fromLatin1(file));
        ASSERT_TRUE(resource.isValid());
        EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression);
        // Compares the addresses, not the contents: the data must be the very bytes held by the
        // resource, with no copy made on the way.
        EXPECT_EQ(resource.uncompressedData().constData(),
            reinterpret_cast<const char *>(resource.data()));
    }
}

TEST(Icons, NamesResolveToGlyphsOfTheShippedFont)
{
    ASSERT_TRUE(loadFonts());
    // This family exists only once loadFonts has registered the icon font, hence the check before
    // it.
    QFont font(u"Material Icons"_s);
    font.setPixelSize(24);
    const QFontMetricsF metrics(font);
    for (const char *name : { "home_outlined", "close", "add", "chevron_right", "task_alt",
             "electric_bolt_outlined", "yard_outlined", "error_outline", "content_paste" }) {
        SCOPED_TRACE(name);
        const char32_t codepoint = iconCodepoint(QString::fromLatin1(name));
        ASSERT_NE(codepoint, 0u);
        // A code point may lie beyond 16 bits, so it is looked up as UCS-4. Having a number for
        // the name is not enough: the font must hold a glyph for it.
        EXPECT_TRUE(metrics.inFontUcs4(codepoint));
    }
    // The longer name must not be shortened to the icon whose name it begins with.
    EXPECT_NE(iconCodepoint(u"error_outline"), iconCodepoint(u"error"));
    EXPECT_EQ(iconCodepoint(u"no_such_icon"), 0u);

    // Drawn, the glyph leaves ink in the box.
    const QPixmap pixmap = iconPixmap(u"home", Qt::black, 24);
    const QImage image = pixmap.toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 128;
    // Counts the pixels that are more than half opaque, so faint edges do not add up to a glyph.
    // At one pixel per unit the box has 576 of them, and 40 is enough to tell a drawing from an
    // empty box.
    EXPECT_GT(inked, 40);
}

TEST(Theme, ApplyingSwitchesTheApplicationPaletteAndSheet)
{
    auto &app = *qApp;
    applyTheme(app, true);
    EXPECT_TRUE(currentPalette().isDark());
    EXPECT_EQ(app.palette().color(QPalette::Window).rgba(), 0xFF0F1513u);
    // The surface colour of the dark palette, written in lower case as the style sheet has it.
    EXPECT_TRUE(app.styleSheet().contains(u"#19211e"_s));
    QWidget widget;
    // Polished while the theme is dark, so the widget already has dark colours when the theme
    // changes. The last check shows that existing widgets follow, not only new ones.
    widget.ensurePolished();
    applyTheme(app, false);
    EXPECT_FALSE(currentPalette().isDark());
    EXPECT_EQ(app.palette().color(QPalette::Window).rgba(), 0xFFF4F6F4u);
    EXPECT_EQ(widget.palette().color(QPalette::WindowText).rgba(), 0xFF1C2B27u);
}

TEST(Theme, FollowsTheAppearanceAsItChanges)
{
    // No directory: the choice lives for this run only.
    const auto appearance = Appearance::load(QString());
    appearance->choose(ThemeMode::light);
    followAppearance(*qApp, *appearance);
    EXPECT_FALSE(currentPalette().isDark());
    QWidget window;
    window.resize(200, 100);
    // Shown before the change, because the veil looked for below is laid over a window that is
    // already on screen.
    window.show();
    appearance->choose(ThemeMode::dark);
    EXPECT_TRUE(currentPalette().isDark());
    // The window as it was fades out over the new colours, then goes.
    QPointer<QWidget> veil = window.findChild<QWidget *>(u"themeVeil"_s);
    // The QPointer turns null by itself when the veil is deleted. That is how the wait below sees
    // the end of the fade without touching a widget that is gone.
    ASSERT_TRUE(veil);
    EXPECT_EQ(veil->geometry(), window.rect());
    EXPECT_TRUE(test::waitUntil([&] {
        // Processing events by hand does not carry out a deleteLater, so the pending deletions are
        // sent explicitly. Without this the veil could outlive its fade and the wait would run
        // out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !veil;
    }));
    EXPECT_EQ(qApp->palette().color(QPalette::Base).rgba(), 0xFF19211Eu);
    appearance->choose(ThemeMode::system);
    EXPECT_FALSE(currentPalette().isDark());
}

TEST(Theme, TabLabelIsMediumAndInkWhenSelected)
{
    const TabLabelStyle style = tabLabelStyle(Palette::dark());
    EXPECT_EQ(style.font.weight(), QFont::Medium);
    EXPECT_EQ(style.font.family(), u"ToravelSans"_s);
    // These two are the ink and the muted colour of the dark palette, written out.
    EXPECT_EQ(style.selected.rgba(), 0xFFE2E9E6u);
    EXPECT_EQ(style.unselected.rgba(), 0xFF9AABA4u);
    // The size is passed in pixels and set in points, at 0.75 point to the pixel: 14 pixels make
    // 10.5 points.
    EXPECT_NEAR(tabLabelStyle(Palette::light(), 14).font.pointSizeF(), 14 * 0.75, 0.01);
}

TEST(Scope, FoundFromAnyWidgetUnderItsWindow)
{
    QWidget window;
    QWidget outside;
    // Owned by the window and found by climbing from a widget through its parents, two levels up
    // in the case of the deepest one.
    auto *scope = new Scope(&window);
    auto *page = new QWidget(&window);
    auto *deep = new QWidget(page);
    EXPECT_EQ(Scope::maybeOf(deep), scope);
    EXPECT_EQ(&Scope::of(page), scope);
    EXPECT_NE(scope->messenger(), nullptr);
    EXPECT_EQ(Scope::maybeOf(&outside), nullptr);
    // Where there is no Scope, maybeOf answers null and of throws, so only a caller sure to be
    // under one should use of.
    EXPECT_THROW(Scope::of(&outside), std::logic_error);
}

} // namespace
} // namespace toravel
