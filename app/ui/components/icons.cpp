/*
 * Turns icon names into glyphs of an icon font and draws them as text. A name is resolved by
 * binary search in a sorted compile-time table, first as given and then without its style ending.
 * Both ways out, the QIcon with its own engine and the plain pixmap, end in paintIcon(), which
 * does the lookup, so an unknown name shows up only when something is drawn. The engine keeps the
 * name and the requested colour unresolved and shares finished pixmaps through Qt's global pixmap
 * cache.
 */
#include "ui/components/icons.h"

#include "core/logging.h"
#include "design.h"

#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace toravel {

namespace {

struct Glyph {
    // Views a string literal, which lives as long as the program, so the table owns no text.
    std::u16string_view name;
    char32_t codepoint;
};

// Codepoints of the icon font, sorted by name for the binary search below.
constexpr auto glyphs = std::to_array<Glyph>({
    { u"add", 0xe145 },
    { u"add_circle", 0xe147 },
    { u"alarm", 0xe855 },
    { u"apartment", 0xea40 },
    { u"archive", 0xe149 },
    { u"arrow_back", 0xe5c4 },
    { u"arrow_downward", 0xe5db },
    { u"arrow_forward", 0xe5c8 },
    { u"arrow_upward", 0xe5d8 },
    { u"assignment_ind", 0xe85e },
    { u"attach_file", 0xe226 },
    { u"autorenew", 0xe863 },
    { u"badge", 0xea67 },
    { u"bathtub", 0xea41 },
    { u"bedtime", 0xef44 },
    { u"bolt", 0xea0b },
    { u"brightness_auto", 0xe1ab },
    { u"build", 0xe869 },
    { u"calendar_month", 0xebcc },
    { u"calendar_today", 0xe935 },
    { u"call_split", 0xe0b6 },
    { u"camera_alt", 0xe3b0 },
    { u"check", 0xe5ca },
    { u"check_box", 0xe834 },
    { u"check_box_outline_blank", 0xe835 },
    { u"check_circle", 0xe86c },
    { u"checklist", 0xe6b1 },
    { u"chevron_left", 0xe5cb },
    { u"chevron_right", 0xe5cc },
    { u"child_care", 0xeb41 },
    { u"circle", 0xef4a },
    { u"close", 0xe5cd },
    { u"cloud_done", 0xe2bf },
    { u"cloud_off", 0xe2c1 },
    { u"cloud_sync", 0xeb5a },
    { u"cloud_upload", 0xe2c3 },
    { u"computer", 0xe30a },
    { u"construction", 0xea3c },
    { u"contact_phone", 0xe0cf },
    { u"content_copy", 0xe14d },
    { u"content_cut", 0xe14e },
    { u"content_paste", 0xe14f },
    { u"dark_mode", 0xe51c },
    { u"dashboard", 0xe871 },
    { u"delete", 0xe872 },
    { u"delete_forever", 0xe92b },
    { u"description", 0xe873 },
    { u"desktop_windows", 0xe30c },
    { u"devices", 0xe1b1 },
    { u"directions_car", 0xe531 },
    { u"done", 0xe876 },
    { u"done_all", 0xe877 },
    { u"download", 0xf090 },
    { u"edit", 0xe3c9 },
    { u"electric_bolt", 0xec1c },
    { u"electrical_services", 0xf102 },
    { u"emergency", 0xe1eb },
    { u"error", 0xe000 },
    { u"error_outline", 0xe001 },
    { u"euro_symbol", 0xe926 },
    { u"event", 0xe878 },
    { u"event_repeat", 0xeb7b },
    { u"expand_less", 0xe5ce },
    { u"expand_more", 0xe5cf },
    { u"explore", 0xe87a },
    { u"fact_check", 0xf0c5 },
    { u"family_restroom", 0xf1a2 },
    { u"favorite", 0xe87d },
    { u"file_open", 0xeaf3 },
    { u"filter_list", 0xe152 },
    { u"folder", 0xe2c7 },
    { u"folder_open", 0xe2c8 },
    { u"garage", 0xf011 },
    { u"grass", 0xf205 },
    { u"group", 0xe7ef },
    { u"healing", 0xe3f3 },
    { u"health_and_safety", 0xe1d5 },
    { u"history", 0xe889 },
    { u"home", 0xe88a },
    { u"home_work", 0xea09 },
    { u"hot_tub", 0xeb46 },
    { u"hourglass_empty", 0xe88b },
    { u"image", 0xe3f4 },
    { u"info", 0xe88e },
    { u"inventory", 0xe179 },
    { u"keyboard_return", 0xe31b },
    { u"kitchen", 0xeb47 },
    { u"label", 0xe892 },
    { u"laptop", 0xe31e },
    { u"light_mode", 0xe518 },
    { u"lightbulb", 0xe0f0 },
    { u"link", 0xe157 },
    { u"local_fire_department", 0xef55 },
    { u"local_florist", 0xe545 },
    { u"local_gas_station", 0xe546 },
    { u"lock", 0xe897 },
    { u"lock_open", 0xe898 },
    { u"login", 0xea77 },
    { u"logout", 0xe9ba },
    { u"mail", 0xe158 },
    { u"meeting_room", 0xeb4f },
    { u"more_horiz", 0xe5d3 },
    { u"more_vert", 0xe5d4 },
    { u"note_add", 0xe89c },
    { u"notes", 0xe26c },
    { u"notifications", 0xe7f4 },
    { u"notifications_off", 0xe7f6 },
    { u"open_in_new", 0xe89e },
    { u"palette", 0xe40a },
    { u"payments", 0xef63 },
    { u"pedal_bike", 0xeb29 },
    { u"people", 0xe7fb },
    { u"person", 0xe7fd },
    { u"person_add", 0xe7fe },
    { u"pets", 0xe91d },
    { u"phone", 0xe0cd },
    { u"phone_android", 0xe324 },
    { u"phone_iphone", 0xe325 },
    { u"picture_as_pdf", 0xe415 },
    { u"plumbing", 0xf107 },
    { u"power", 0xe63c },
    { u"power_settings_new", 0xe8ac },
    { u"print", 0xe8ad },
    { u"push_pin", 0xf10d },
    { u"qr_code", 0xef6b },
    { u"radio_button_unchecked", 0xe836 },
    { u"receipt", 0xe8b0 },
    { u"receipt_long", 0xef6e },
    { u"redo", 0xe15a },
    { u"refresh", 0xe5d5 },
    { u"remove", 0xe15b },
    { u"repeat", 0xe040 },
    { u"restore", 0xe8b3 },
    { u"save", 0xe161 },
    { u"schedule", 0xe8b5 },
    { u"science", 0xea4b },
    { u"search", 0xe8b6 },
    { u"settings", 0xe8b8 },
    { u"share", 0xe80d },
    { u"shield", 0xe9e0 },
    { u"snooze", 0xe046 },
    { u"speed", 0xe9e4 },
    { u"sticky_note_2", 0xf1fc },
    { u"swap_horiz", 0xe8d4 },
    { u"swap_vert", 0xe8d5 },
    { u"sync", 0xe627 },
    { u"sync_problem", 0xe629 },
    { u"task_alt", 0xe2e6 },
    { u"thermostat", 0xf076 },
    { u"today", 0xe8df },
    { u"toggle_on", 0xe9f6 },
    { u"tune", 0xe429 },
    { u"two_wheeler", 0xe9f9 },
    { u"undo", 0xe166 },
    { u"upload", 0xf09b },
    { u"verified_user", 0xe8e8 },
    { u"visibility", 0xe8f4 },
    { u"visibility_off", 0xe8f5 },
    { u"warning", 0xe002 },
    { u"water", 0xf084 },
    { u"water_drop", 0xe798 },
    { u"wb_sunny", 0xe430 },
    { u"widgets", 0xe1bd },
    { u"yard", 0xf089 },
    { u"zoom_in", 0xe8ff },
    { u"zoom_out", 0xe900 },
});

// A row put in the wrong place stops the build instead of making lookUp() miss names. The order is
// by code unit, where '_' comes before the lowercase letters: "check_box" stands before
// "checklist", and "light_mode" before "lightbulb". Two rows with the same name would still pass,
// and lookUp() would then find the first.
static_assert(std::is_sorted(
    glyphs.begin(), glyphs.end(), [](const Glyph &a, const Glyph &b) { return a.name < b.name; }));

// Removes at most one ending. The result is a view into the caller's text, valid only as long as
// that text.
QStringView bareName(QStringView name)
{
    for (QStringView ending :
        { QStringView(u"_outlined"), QStringView(u"_rounded"), QStringView(u"_outline") }) {
        if (name.endsWith(ending))
            return name.chopped(ending.size());
    }
    return name;
}

QFont glyphFont(qreal pixels)
{
    // The family below can be found by name only once the fonts are registered, so this comes
    // first.
    loadFonts();
    QFont font(QStringLiteral("Material Icons"));
    // Qt refuses a pixel size of zero or less, so an empty box or one under half a pixel still
    // asks for 1.
    font.setPixelSize(std::max(1, qRound(pixels)));
    // Keeps Qt from taking a glyph the font lacks from some other font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// Draws the glyph at paint time so that an icon without a colour of its own takes the
// theme's colour of the moment.
class GlyphEngine : public QIconEngine {
public:
    // The colour is stored as given: an invalid one stands for the theme's and is resolved in
    // colorIn() at each drawing.
    GlyphEngine(QString name, QColor color)
        : _name(std::move(name))
        , _color(std::move(color))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        paintIcon(*painter, rect, _name, colorIn(mode));
    }

    // The key holds the resolved colour, alpha included, so a change of theme or a disabled icon
    // leads to another entry rather than a stale one. An opaque black "add" at 24 by 24 has the
    // key "glyph/add/ff000000/24x24". The state is left out because paint() ignores it.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // A page shows the same glyph on many buttons, each with an icon of its own, and a
        // button asks for its pixmap at every paint: one drawing serves them all.
        const QString key = QStringLiteral("glyph/") + _name + u'/'
            + QString::number(colorIn(mode).rgba(), 16) + u'/' + QString::number(size.width())
            + u'x' + QString::number(size.height());
        QPixmap pixmap;
        // A name without a glyph is cached too, as a blank pixmap, so its warning is not repeated
        // while that entry lasts.
        if (QPixmapCache::find(key, &pixmap))
            return pixmap;
        pixmap = QPixmap(size);
        // A new pixmap has undefined contents, and the glyph covers only part of it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        // Closes the painter before the pixmap is shared with the cache and the caller.
        painter.end();
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }

    // Passes on the colour as requested, not as resolved, so that a copy of the icon keeps
    // following the theme.
    QIconEngine *clone() const override { return new GlyphEngine(_name, _color); }
    QString key() const override { return QStringLiteral("toravel-glyph"); }

private:
    QColor colorIn(QIcon::Mode mode) const
    {
        const Palette &palette = currentPalette();
        QColor color = _color.isValid() ? _color : palette.color(palette.ink);
        // Sets the alpha rather than scaling it: opaque black becomes 61000000 in the cache key,
        // as 0.38 of 255 rounds to 97, hexadecimal 61.
        if (mode == QIcon::Disabled)
            color.setAlphaF(0.38f);
        return color;
    }

    QString _name;
    QColor _color;
};

// Exact match only. Zero can mean "not found" because no row of the table holds it.
char32_t lookUp(QStringView text)
{
    const std::u16string_view name(text.utf16(), size_t(text.size()));
    const auto found = std::lower_bound(glyphs.begin(), glyphs.end(), name,
        [](const Glyph &g, std::u16string_view n) { return g.name < n; });
    // The search gives the first name not below the one asked for, which may be a different one:
    // "hom" lands on "home". Past the last row there is nothing to compare, so the end is tested
    // first.
    if (found == glyphs.end() || found->name != name)
        return 0;
    return found->codepoint;
}

} // namespace

char32_t iconCodepoint(QStringView name)
{
    // "error_outline" is a glyph of its own; other endings name the bare glyph.
    if (const char32_t exact = lookUp(name))
        return exact;
    // "home_outlined" has no row, so it is looked up again as "home" and gives 0xe88a.
    return lookUp(bareName(name));
}

void paintIcon(QPainter &painter, const QRectF &box, QStringView name, const QColor &color)
{
    const char32_t codepoint = iconCodepoint(name);
    // Leaves before save(), so the painter's state stays balanced.
    if (codepoint == 0) {
        qCWarning(lcUi) << "No icon named" << name;
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The font size is in the painter's own units: a box of 40 by 24 gives a glyph of 24.
    painter.setFont(glyphFont(std::min(box.width(), box.height())));
    painter.setPen(color);
    // The length is passed because a single codepoint has no terminator.
    painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(&codepoint, 1));
    painter.restore();
}

QIcon icon(QStringView name, const QColor &color)
{
    // QIcon takes ownership of the engine. The name is copied, since the icon may outlive the text
    // that the view points to.
    return QIcon(new GlyphEngine(name.toString(), color));
}

QPixmap iconPixmap(QStringView name, const QColor &color, int pixels, qreal devicePixelRatio)
{
    // The size in device pixels: 24 at a ratio of 1.5 makes a side of 36.
    const int side = qRound(pixels * devicePixelRatio);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        // The colour goes through as it is; the fallback to the theme's colour exists only in
        // GlyphEngine.
        paintIcon(painter, QRectF(0, 0, side, side), name, color);
    }
    // Set only after drawing. With the ratio already in place the painter would count in logical
    // pixels, and a box of 36 would overrun a pixmap 24 wide.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace toravel
