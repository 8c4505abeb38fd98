/*
 * Turns the tasks and events of a day into blocks on a time grid, and works out the hours and the
 * minute that grid shows. placeOnDay reads the times through minutesAt and minutesOf, sorts the
 * blocks by start, then sweeps them once to give out columns, while closeGroup writes the column
 * count as each group ends. hoursShown and focusMinute work on the blocks it returns.
 */
#include "core/day_layout.h"

#include "core/errors.h"

#include <QStringList>

#include <algorithm>

namespace toravel {

namespace {

constexpr int endOfDay = 24 * 60;

std::optional<int> minutesAt(const Entity &entity, std::string_view key)
{
    const Json &data = entity.data();
    const auto found = data.find(key);
    if (found == data.end() || !found->is_string())
        return std::nullopt;
    return minutesOf(QString::fromStdString(found->get<std::string>()));
}

bool isTimedKind(const Entity &entity)
{
    return entity.kind() == u"event" || entity.kind() == u"task";
}

void closeGroup(QList<Placed> &blocks, qsizetype first, qsizetype last)
{
    // The column count is known only once the whole group is placed. An empty range, as when the
    // first block of the day opens its group, changes nothing.
    int lanes = 0;
    for (qsizetype i = first; i < last; ++i)
        lanes = std::max(lanes, blocks[i].lane + 1);
    for (qsizetype i = first; i < last; ++i)
        blocks[i].lanes = lanes;
}

} // namespace

std::optional<int> minutesOf(QStringView text)
{
    // "HH:MM" read by hand: the lists of the day read hundreds of times at once.
    const auto digit = [&text](qsizetype at) -> int {
        const char16_t c = text[at].unicode();
        return c >= u'0' && c <= u'9' ? c - u'0' : -1;
    };
    // The length is tested first because text[2] and the digits below need five characters.
    if (text.size() != 5 || text[2] != u':')
        return std::nullopt;
    const int digits[4] = { digit(0), digit(1), digit(3), digit(4) };
    if (std::find(std::begin(digits), std::end(digits), -1) != std::end(digits))
        return std::nullopt;
    const int hours = digits[0] * 10 + digits[1];
    const int minutes = digits[2] * 10 + digits[3];
    // 24:00 is refused, so a start is at most 1439; 07:45 gives 465.
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

bool timed(const Entity &entity)
{
    return isTimedKind(entity) && minutesAt(entity, "time").has_value();
}

QList<Placed> placeOnDay(const QList<EntityPtr> &records)
{
    QList<Placed> blocks;
    for (const EntityPtr &record : records) {
        if (!record || !isTimedKind(*record))
            continue;
        const std::optional<int> start = minutesAt(*record, "time");
        if (!start)
            continue;
        const std::optional<int> endTime = minutesAt(*record, "endTime");
        int end = endTime && *endTime > *start ? *endTime : *start + 60;
        // The lower bound is itself capped at midnight, as std::clamp needs it no greater than the
        // upper one. A start at 23:50 (1430) without an end gives 1490, cut to 1440; 09:00 to
        // 09:10 is stretched to 09:30.
        end = std::clamp(end, std::min(*start + 30, endOfDay), endOfDay);
        blocks.append(Placed { record, *start, end });
    }
    std::stable_sort(blocks.begin(), blocks.end(), [](const Placed &a, const Placed &b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });

    // Blocks that overlap form a group sharing the day's width; each takes the lowest column
    // free at its start. Blocks that merely touch stand in separate groups.
    qsizetype groupStart = 0;
    int groupEnd = -1;
    QList<int> laneEnds;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        Placed &block = blocks[i];
        if (block.start >= groupEnd) {
            closeGroup(blocks, groupStart, i);
            groupStart = i;
            laneEnds.clear();
        }
        // With 9:00 to 11:00, 9:00 to 10:00 and 10:00 to 10:30, the first two take columns 0 and
        // 1, the third reuses column 1, free again at 10:00, and all three get a count of 2.
        const auto freeLane = std::find_if(
            laneEnds.begin(), laneEnds.end(), [&](int laneEnd) { return laneEnd <= block.start; });
        block.lane = int(freeLane - laneEnds.begin());
        if (freeLane == laneEnds.end())
            laneEnds.append(block.end);
        else
            *freeLane = std::max(*freeLane, block.end);
        // A long early block can outlast later ones, so the group runs to the latest end so far,
        // not to the last block's.
        groupEnd = std::max(groupEnd, block.end);
    }
    closeGroup(blocks, groupStart, blocks.size());
    return blocks;
}

std::pair<int, int> hoursShown(const QList<Placed> &placed)
{
    int first = 7;
    int last = 22;
    for (const Placed &block : placed) {
        first = std::min(first, block.start / 60);
        // The end is rounded up to a full hour: 22:30 (1350) widens the grid to 23.
        last = std::max(last, (block.end + 59) / 60);
    }
    return { first, std::clamp(last, first + 1, 24) };
}

std::optional<int> focusMinute(
    const QList<QDate> &days, const QList<Placed> &placed, const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    if (days.contains(local.date()))
        return local.time().hour() * 60 + local.time().minute();
    if (placed.isEmpty())
        return std::nullopt;
    return std::min_element(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        return a.start < b.start;
    })->start;
}

QString agendaTitle(const Entity &entity)
{
    // A title of another type (never saved, but possible from elsewhere) reads as empty.
    QString title;
    try {
        title = entity.title();
    } catch (const FormatError &) {
    }
    if (entity.kind() != u"document")
        return title;
    QStringList pieces { QStringLiteral("Fin de validité"), title, entity.text("holder") };
    // The null QString equals an empty one, so empty pieces go too and no separator is left
    // dangling.
    pieces.removeAll(QString());
    return pieces.join(QStringLiteral(" · "));
}

} // namespace toravel
