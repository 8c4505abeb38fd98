/*
 * Compares the heights a MeasuredLabel gives for a width with those of a plain QLabel set up in
 * the same way. Both are asked at several widths, changed by the same setter, then asked again, so
 * a height remembered from before the change shows up as a difference. Each change gets a new pair
 * of labels, so that no setting carries over to the next.
 */
#include "ui/components/measured_label.h"

#include "design.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <functional>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;

const QString paragraph = u"Commencez par votre maison : un assistant vous guide étape par étape "
                          u"(tableau électrique, plomberie, équipements, jardin, entretiens)."_s;

// The same setters on a measured label and on a plain one, which measures afresh each time.
struct Change {
    const char *name;
    // Taking a QLabel reference means QLabel's own setters run, which are not virtual: the
    // measured label has to notice the change some other way than by redefining them.
    std::function<void(QLabel &)> apply;
};

TEST(MeasuredLabel, AfterAnyChangeMeasuresAsAFreshLabel)
{
    const QList<Change> changes {
        { "text", [](QLabel &label) { label.setText(paragraph.repeated(3)); } },
        { "font", [](QLabel &label) { label.setFont(interfaceFont(22)); } },
        { "contents margins", [](QLabel &label) { label.setContentsMargins(30, 4, 40, 9); } },
        { "margin", [](QLabel &label) { label.setMargin(12); } },
        { "indent", [](QLabel &label) { label.setIndent(50); } },
        { "word wrap", [](QLabel &label) { label.setWordWrap(false); } },
        { "least width", [](QLabel &label) { label.setMinimumWidth(520); } },
        { "alignment", [](QLabel &label) { label.setAlignment(Qt::AlignLeft | Qt::AlignTop); } },
        { "frame",
            [](QLabel &label) {
                label.setFrameShape(QFrame::Box);
                label.setLineWidth(6);
                // With a negative indent QLabel works one out from the font as soon as there is a
                // frame, so the frame moves the text by more than its own width.
                label.setIndent(-1);
            } },
        { "format", [](QLabel &label) { label.setTextFormat(Qt::RichText); } },
    };
    // 301 and 120 come back after other widths, so a height already given is asked for again out
    // of order.
    const QList<int> widths { 120, 301, 480, 301, 120, 900 };
    for (const Change &change : changes) {
        MeasuredLabel measured;
        QLabel fresh;
        for (QLabel *label : { static_cast<QLabel *>(&measured), &fresh }) {
            label->setTextFormat(Qt::PlainText);
            label->setText(paragraph);
            label->setFont(interfaceFont(14));
            label->setWordWrap(true);
        }
        // Asked first at the widths a layout asks, so that each is kept.
        for (int width : widths)
            ASSERT_EQ(measured.heightForWidth(width), fresh.heightForWidth(width)) << change.name;
        change.apply(measured);
        change.apply(fresh);
        for (int width : widths)
            EXPECT_EQ(measured.heightForWidth(width), fresh.heightForWidth(width))
                << change.name << " at " << width;
    }
}

} // namespace
} // namespace toravel
