#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class Switch;

// A titled section of a page (the sections of the settings): a card holding its title, then
// its rows stretched to the card's width.
class Section : public QWidget {
    Q_OBJECT
public:
    explicit Section(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    void addWidget(QWidget *row, Qt::Alignment alignment = {});
    // A small control at the end of the title's line (a refresh button).
    void addTitleAction(QWidget *action);
    // Rows that draw their own padding (to-do rows) run from one edge of the card to the other.
    void setRowsFlush();
    QFrame *card() const { return _card; }

private:
    QLabel *_title;
    QHBoxLayout *_header;
    QFrame *_card;
    QVBoxLayout *_rows;
};

// A row with a title, an optional subtitle under it, and a switch at its end; a click anywhere
// on the row flips the switch. The switch is named after the title.
class SwitchRow : public QAbstractButton {
    Q_OBJECT
public:
    SwitchRow(const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);

    Switch *toggle() const { return _switch; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Switch *_switch;
};

} // namespace toravel
