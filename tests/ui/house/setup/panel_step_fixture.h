#pragma once

#include "support/left_open.h"
#include "ui/house/house_fixture.h"
#include "ui/house/panel/panel_drawing.h"
#include "ui/house/setup/panel_step.h"

#include <QAbstractButton>
#include <QVBoxLayout>

#include <memory>

namespace toravel::setup::test {

using namespace Qt::StringLiterals;
using records::test::fixedNow;
using toravel::test::waitUntil;

// A new home without a panel, its panel draft, and the step drawn over it in a window of the
// size asked.
class PanelStepTest : public house::test::HouseTest {
protected:
    void SetUp() override
    {
        HouseTest::SetUp();
        home = newHome(u"Le Chalet"_s);
        draft = std::make_unique<PanelDraft>(*controller, home->id(), fixedNow.date());
    }

    void TearDown() override
    {
        toravel::test::rejectDialogsLeftOpen(window.get());
        QApplication::processEvents();
        delete holder;
        draft->dispose();
        draft.reset();
        HouseTest::TearDown();
    }

    // The step content over the draft, filling a window of that size.
    QWidget *showStep(const QString &homeId, QSize size = { 1000, 900 })
    {
        delete holder;
        resize(size);
        holder = new QWidget(window.get());
        holder->setGeometry(QRect(QPoint(0, 0), size));
        holder->setAutoFillBackground(true);
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(16, 16, 16, 16);
        QWidget *content = panelStepContent(
            context(), *draft, homeId, [] {}, holder);
        column->addWidget(content);
        holder->show();
        holder->raise();
        QApplication::processEvents();
        return content;
    }

    PanelStep *step(QSize size = { 1000, 900 })
    {
        return qobject_cast<PanelStep *>(showStep(home->id(), size));
    }

    // The panel of that name once it shows.
    PanelHost *panelNamed(const QString &name) const
    {
        PanelHost *found = nullptr;
        waitUntil([&] {
            found = nullptr;
            for (PanelHost *host : window->findChildren<PanelHost *>(name)) {
                if (host->isVisible() && !host->value())
                    found = host;
            }
            return found != nullptr;
        });
        return found;
    }

    // Taps the device in the choice that shows now; the module's sheet then opens.
    PanelHost *chooseDevice(const QString &key)
    {
        PanelHost *choice = panelNamed(u"deviceChoice"_s);
        if (!choice)
            return nullptr;
        house::test::tap(choice->findChild<QAbstractButton *>(u"device-"_s + key));
        return panelNamed(u"moduleSheetPanel"_s);
    }

    static QString textOf(QWidget *inside, const QString &name)
    {
        auto *label = inside->findChild<QLabel *>(name);
        return label ? label->text() : QString();
    }

    // Presses a button of the sheet and waits for it to go.
    static void press(PanelHost *sheet, const QString &button)
    {
        QPointer<PanelHost> open(sheet);
        house::test::tap(sheet->findChild<QAbstractButton *>(button));
        waitUntil([&] { return !open || !open->isVisible(); });
        QApplication::processEvents();
    }

    QAbstractButton *addButtonOf(PanelStep *shown, int row) const
    {
        return shown->board()->row(row)->findChild<QAbstractButton *>(u"addModuleSlot"_s);
    }

    panel_drawing::ModuleTile *tileOf(PanelStep *shown, const QString &moduleId) const
    {
        for (panel_drawing::ModuleTile *tile : shown->board()->tiles()) {
            if (tile->module().id() == moduleId)
                return tile;
        }
        return nullptr;
    }

    QString moduleAt(qsizetype row, qsizetype index) const
    {
        return draft->rows().at(std::size_t(row))->modules.items().at(std::size_t(index))->id();
    }

    EntityPtr home;
    std::unique_ptr<PanelDraft> draft;
    QPointer<QWidget> holder;
};

} // namespace toravel::setup::test
