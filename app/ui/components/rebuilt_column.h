#pragma once

#include <QWidget>

#include <functional>

QT_BEGIN_NAMESPACE
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

// A column whose rows are made again from scratch at each rebuild, for the parts of a page
// whose rows come and go with the controller (a list of issues, a state line). The keyboard
// focus stays on the control of the same object name when the new rows have one.
class RebuiltColumn : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<void(QWidget &parent, QVBoxLayout &column)>;

    explicit RebuiltColumn(int spacing, QWidget *parent = nullptr);

    void rebuild(const Builder &build);

private:
    QVBoxLayout *_column;
    QWidget *_rows = nullptr;
    int _spacing;
};

} // namespace toravel
