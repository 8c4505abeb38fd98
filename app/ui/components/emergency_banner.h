#pragma once

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace toravel {

class ElidedLabel;
class OrvoController;
class Page;

// The way into the emergency sheet from another page. A reader of the household, who may be
// the one minding the house, always gets the large red banner; others get a small "Urgence"
// button beside a search field, or a plain card row.
class EmergencyBanner : public QAbstractButton {
    Q_OBJECT
public:
    enum class Form { full, button, card };

    // `compact` asks for the small button where the banner need not be large.
    EmergencyBanner(
        bool prominent, bool compact, std::function<void()> onOpen, QWidget *parent = nullptr);

    // Whether the banner must be the large one: the user only reads the current household.
    static bool prominent(const OrvoController &controller);
    // The banner of a page: the large one for a reader, else the button or the card; it
    // pushes the emergency sheet of `homeId` (of the first home when none) above `page`.
    static EmergencyBanner *opening(
        Page &page, std::optional<QString> homeId, bool compact, QWidget *parent = nullptr);

    Form form() const { return _form; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The word "Urgence" shows beside the button's icon on windows at least 600 wide.
    void fitWord();

    Form _form;
    ElidedLabel *_word = nullptr;
};

} // namespace toravel
