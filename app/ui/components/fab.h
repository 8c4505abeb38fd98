#pragma once

#include "ui/components/painted_button.h"

namespace toravel {

// The extended floating action button of a page ("Ajouter", "Nouvelle note", …): icon and
// label, kept at the bottom right of the page it is given, above the page's content, in the
// room the page body keeps free at its foot.
class ExtendedFab : public PaintedButton {
    Q_OBJECT
public:
    // The distance kept from the page's right and bottom edges.
    static constexpr int margin = 16;

    ExtendedFab(const QString &icon, const QString &text, QWidget *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
};

} // namespace toravel
