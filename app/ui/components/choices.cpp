/*
 * Builds two choice controls from checkable buttons, whose checked state is the only record of the
 * choice. SegmentedSelector leaves unchecking to an exclusive button group that uses option
 * indexes as ids, while ChoiceChips unchecks the other chips itself. Both emit chosen from clicks
 * alone, so calling setCurrent changes the choice without a signal.
 */
#include "ui/components/choices.h"

#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/flow_layout.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace toravel {

using namespace Qt::StringLiterals;

SegmentedSelector::SegmentedSelector(
    const QStringList &options, int current, const QString &accessibleName, QWidget *parent)
    : QWidget(parent)
    , _group(new QButtonGroup(this))
{
    setObjectName(u"segmented"_s);
    setProperty("segmented", true);
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(accessibleName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(gap::tiny, gap::tiny, gap::tiny, gap::tiny);
    row->setSpacing(gap::tiny);
    for (int index = 0; index < options.size(); ++index) {
        auto *button = new QPushButton(options.at(index), this);
        button->setObjectName(u"segment%1"_s.arg(index));
        button->setProperty("segment", true);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        _group->addButton(button, index);
        row->addWidget(button);
    }
    _group->setExclusive(true);
    setCurrent(current);
    connect(_group, &QButtonGroup::idClicked, this, [this](int index) { Q_EMIT chosen(index); });
}

// Gives -1 while no segment is checked, as after construction with an index outside the options.
int SegmentedSelector::current() const
{
    return _group->checkedId();
}

void SegmentedSelector::setCurrent(int index)
{
    // An index without a segment leaves the choice as it was; otherwise the exclusive group
    // unchecks the former segment.
    if (QAbstractButton *button = _group->button(index))
        button->setChecked(true);
}

QAbstractButton *SegmentedSelector::segment(int index) const
{
    return _group->button(index);
}

ChoiceChips::ChoiceChips(const QStringList &options, std::optional<int> current,
    const QString &accessibleName, bool allowNone, QWidget *parent)
    : QWidget(parent)
    , _allowNone(allowNone)
{
    setObjectName(u"choiceChips"_s);
    setAccessibleName(accessibleName);
    auto *flow = new FlowLayout(this, gap::small, gap::tiny);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int index = 0; index < options.size(); ++index) {
        auto *chip = new Chip(options.at(index), true, this);
        chip->setObjectName(u"choice%1"_s.arg(index));
        _chips.append(chip);
        flow->addWidget(chip);
        // Not an exclusive QButtonGroup: it could not leave none chosen.
        connect(chip, &QAbstractButton::clicked, this, [this, index](bool checked) {
            // The click has already toggled the chip, so unchecked here means that the chosen chip
            // was tapped. Without _allowNone it is checked again and no signal goes out, as the
            // choice has not changed.
            if (!checked && !_allowNone) {
                // The chosen chip stays chosen.
                _chips.at(index)->setChecked(true);
                return;
            }
            // The clicked chip is already right; this call unchecks the one chosen before, ahead
            // of the signal, so that a slot reading current sees the new choice.
            setCurrent(checked ? std::optional<int>(index) : std::nullopt);
            Q_EMIT chosen(this->current());
        });
    }
    setCurrent(current);
}

std::optional<int> ChoiceChips::current() const
{
    for (int index = 0; index < _chips.size(); ++index) {
        if (_chips.at(index)->isChecked())
            return index;
    }
    return std::nullopt;
}

// An empty optional equals no position and unchecks every chip, as does an index out of range.
// With three chips, index 1 gives unchecked, checked, unchecked.
void ChoiceChips::setCurrent(std::optional<int> index)
{
    for (int at = 0; at < _chips.size(); ++at)
        _chips.at(at)->setChecked(index == at);
}

QAbstractButton *ChoiceChips::chip(int index) const
{
    // Unlike at, value accepts an index out of range and gives null for it.
    return _chips.value(index);
}

} // namespace toravel
