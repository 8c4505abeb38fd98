#pragma once

#include "ui/components/controls.h"
#include "ui/components/tiles.h"

namespace toravel {

// A chip whose label carries a small italic remark beneath it (the diseases a vaccine covers),
// drawn as an AsideLabel inside the chip's frame. Its text stays the chip's own, for assistive
// technologies and tests.
class AsideChip : public Chip {
    Q_OBJECT
public:
    // `glyph`, when given, is an icon drawn before the label in the primary colour.
    AsideChip(const QString &text, const QString &aside, bool checkable, const QString &glyph = {},
        QWidget *parent = nullptr);

    // As wide as its longer line, at most a narrow window's width; narrower, its remark wraps.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AsideLabel *_label;
};

} // namespace toravel
