#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QVariantAnimation;
QT_END_NAMESPACE

namespace toravel {

// The line over the bars: the period and its note in the muted colour, the value in bold ink
// between them, painted in the theme in force.
class MonthBarsHeader : public QWidget {
    Q_OBJECT
public:
    explicit MonthBarsHeader(QWidget *parent = nullptr);

    void setParts(const QString &name, const QString &value, const QString &note);
    // The line as read: "Mars 2024 · 140 €", and " · <note>" when there is one.
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString _name;
    QString _value;
    QString _note;
};

// What a bar chart of months (or years) shows; the chart knows nothing of what it counts.
struct MonthBarsData {
    QList<QDate> periods; // one a bar, oldest first; a day of the month (or of the year)
    QList<double> values; // one a bar: the number of bars
    QColor color;
    std::function<QString(double)> format; // words a value ("140 €", "12 m³")
    int height = 120; // of the bar area
    bool years = false;
    std::function<std::optional<QString>(int)> note; // a remark on the header of a bar
};

// How a bar is coloured.
enum class BarTone { selected, faded, empty };

// Where everything of the chart stands in a given width: the bars scaled to the largest value,
// the selection, the labels and what is announced of each column.
struct MonthBarsFigures {
    struct Bar {
        QRectF column; // the whole column, the part a click selects
        QRectF rect; // the bar, standing on the area's bottom edge
        BarTone tone = BarTone::empty;
        QString label; // under the bar
        QString spoken; // "Juillet 2024 : 140 €", "Juillet 2024 : rien"
    };
    int index = 0; // the bar the header words
    bool wide = false; // a column is at least 34 wide
    double max = 0;
    double margin = 2;
    QList<Bar> bars;
    QString headerName;
    QString headerValue; // "—" for nothing
    QString headerNote;
};

namespace month_bars {

// The period's name in the header: the year, or "Juillet 2024".
QString periodName(QDate date, bool years);
// The figures of the chart in `width` with the user's selection, if any.
MonthBarsFigures figures(const MonthBarsData &data, std::optional<int> selected, double width);

} // namespace month_bars

// A row of bars, one a month or a year, under a header wording the selected bar and over a
// line of short period labels. A click on a column, or the arrow keys, choose the bar.
class MonthBars : public QWidget {
    Q_OBJECT
public:
    explicit MonthBars(MonthBarsData data, QWidget *parent = nullptr);

    // New figures; the selection stays unless the mode or the number of bars changed.
    void setData(MonthBarsData data);
    const MonthBarsData &data() const { return _data; }
    std::optional<int> selected() const { return _selected; }
    void select(int index);
    // The figures at the area's current width.
    MonthBarsFigures figures() const;
    MonthBarsHeader *header() const { return _header; }
    QWidget *area() const { return _area; }

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class MonthBarsArea;
    void showHeader();
    void animate();

    MonthBarsData _data;
    std::optional<int> _selected;
    MonthBarsHeader *_header;
    QWidget *_area;
    QVariantAnimation *_animation;
    // The heights and colours the bars move from.
    QList<double> _fromHeights;
    QList<QColor> _fromColors;
};

} // namespace toravel
