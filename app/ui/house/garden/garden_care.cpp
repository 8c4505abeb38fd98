/*
 * Turns a plant's care calendar, as reading::careOf gives it, into what the garden screens show:
 * colours, labels, lines of text and the actions of one month. Nothing is kept between calls but a
 * constant colour table. An action outside that table gets no colour, so each caller picks its own
 * fallback.
 */
#include "ui/house/garden/garden_care.h"

#include "core/record_reading.h"
#include "core/vocabulary.h"

#include <algorithm>
#include <array>

namespace toravel::garden {

using namespace Qt::StringLiterals;

std::optional<QRgb> careColor(const QString &action)
{
    // In the order of the care table.
    static const std::array<std::pair<QStringView, QRgb>, 6> colors { {
        { u"prune", 0xFF3A7634 },
        { u"water", 0xFF1F63A8 },
        { u"feed", 0xFFB7791F },
        { u"treat", 0xFFB3261E },
        { u"repot", 0xFF7A5230 },
        { u"harvest", 0xFF7D3C98 },
    } };
    for (const auto &[key, color] : colors) {
        if (key == action)
            return color;
    }
    return std::nullopt;
}

std::optional<QColor> careColorIn(const QString &action, const Palette &palette)
{
    if (const std::optional<QRgb> color = careColor(action))
        return palette.accent(QColor::fromRgba(*color));
    return std::nullopt;
}

QString careName(const QString &action)
{
    // The key goes in twice: to be looked up, and as the text to fall back on.
    return careLabels().label(action, action);
}

QStringList careLines(const Entity &plant)
{
    QStringList lines;
    for (const auto &[action, months] : reading::careOf(plant))
        lines.append(careName(action) + u" : "_s + monthRange(months));
    return lines;
}

// With pruning in months 3 and 4 and watering in 6, 7 and 8, month 7 gives only "water" and month
// 1 an empty list.
QStringList actionsIn(const Entity &plant, int month)
{
    QStringList actions;
    for (const auto &[action, months] : reading::careOf(plant)) {
        if (std::find(months.begin(), months.end(), qint64(month)) != months.end())
            actions.append(action);
    }
    return actions;
}

} // namespace toravel::garden
