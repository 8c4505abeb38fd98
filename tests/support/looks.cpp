/*
 * Renders a window with the dialogs and popups over it to an image, and runs a test body in both
 * themes at several sizes. seen() composes the picture from separate grabs of the top-level
 * widgets, since a widget's grab leaves out other windows. shoot() saves that picture, while
 * forEachLook() only sets the theme and calls the body.
 */
#include "support/looks.h"

#include "support/screenshots.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace toravel::test {

QImage seen(QWidget *window)
{
    QApplication::processEvents();
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    const QList<QWidget *> tops = QApplication::topLevelWidgets();
    bool dimmed = false;
    for (QWidget *top : tops) {
        auto *dialog = qobject_cast<QDialog *>(top);
        if (top == window || !dialog || !dialog->isVisible())
            continue;
        // Dimmed once however many dialogs are open; an alpha of 102 out of 255 is 40% black.
        if (!dimmed) {
            painter.fillRect(image.rect(), QColor(0, 0, 0, 102));
            dimmed = true;
        }
        painter.drawPixmap(top->mapToGlobal(QPoint(0, 0)) - origin, top->grab());
    }
    // A second pass, so popups land above the dialogs whatever order topLevelWidgets() gives.
    for (QWidget *top : tops) {
        if (top != window && top->isVisible() && top->windowType() == Qt::Popup)
            painter.drawPixmap(top->mapToGlobal(QPoint(0, 0)) - origin, top->grab());
    }
    return image;
}

QString shoot(QWidget *window, const QString &name, bool dark)
{
    // For example, "trips" in dark at 420 by 800 gives "trips-dark-420x800.png".
    const QString file
        = QDir(screenshotFolder())
              .filePath(QStringLiteral("%1-%2-%3x%4.png")
                            .arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                            .arg(window->width())
                            .arg(window->height()));
    const QImage image = seen(window);
    if (image.isNull() || !image.save(file))
        return {};
    return file;
}

void forEachLook(const std::function<void(const Look &look)> &body, const QList<QSize> &sizes)
{
    const LightAfterwards restore;
    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        for (const QSize size : sizes) {
            // A check that fails inside the body then names its look, such as "dark 420x800".
            SCOPED_TRACE(QStringLiteral("%1 %2x%3")
                             .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            body(Look { size, dark });
        }
    }
}

} // namespace toravel::test
