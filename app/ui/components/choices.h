#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

QT_BEGIN_NAMESPACE
class QAbstractButton;
class QButtonGroup;
QT_END_NAMESPACE

namespace toravel {

// One choice among a few, shown side by side in one rounded bar ("Calendrier" / "Rappels",
// "Tableau" / "Par pièce" / "Liste"). Exactly one segment is chosen at any time.
class SegmentedSelector : public QWidget {
    Q_OBJECT
public:
    SegmentedSelector(const QStringList &options, int current, const QString &accessibleName,
        QWidget *parent = nullptr);

    int current() const;
    void setCurrent(int index);
    QAbstractButton *segment(int index) const;

Q_SIGNALS:
    // The user chose another segment.
    void chosen(int index);

private:
    QButtonGroup *_group;
};

// A group of chips of which at most one is chosen (the views of the calendar, the appearance,
// the lock delay). With `allowNone`, tapping the chosen chip again leaves none chosen.
class ChoiceChips : public QWidget {
    Q_OBJECT
public:
    ChoiceChips(const QStringList &options, std::optional<int> current,
        const QString &accessibleName, bool allowNone = false, QWidget *parent = nullptr);

    std::optional<int> current() const;
    void setCurrent(std::optional<int> index);
    QAbstractButton *chip(int index) const;

Q_SIGNALS:
    // The user chose a chip (none when the chosen one was tapped off).
    void chosen(std::optional<int> index);

private:
    QList<QAbstractButton *> _chips;
    bool _allowNone;
};

} // namespace toravel
