#pragma once

#include "ui/components/controls.h"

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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace toravel
