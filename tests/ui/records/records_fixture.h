#pragma once

#include "core/data_values.h"
#include "support/looks.h"
#include "support/workspace_fixture.h"
#include "ui/components/messenger.h"

#include <QLabel>

#include <functional>

namespace toravel::records::test {

using namespace Qt::StringLiterals;
using toravel::test::await;
using toravel::test::FakeFilePicker;
using toravel::test::waitUntil;

// A Friday morning: the day every screen of these tests reads.
inline const QDateTime fixedNow { QDate(2025, 6, 13), QTime(10, 0) };

// The workspace over the sample household at a fixed moment the test may move on (`now`).
class RecordsTest : public toravel::test::WorkspaceTest {
protected:
    RecordsTest()
        : WorkspaceTest(fixedNow)
    {
    }

    EntityPtr titled(const QString &title) const
    {
        for (const EntityPtr &record : controller->entities()) {
            if (!record->deleted() && titleText(*record) == title)
                return record;
        }
        ADD_FAILURE() << "no record titled " << title.toStdString();
        return nullptr;
    }

    // The stored record changed as another device would have changed it, unchecked: a newer
    // revision, written straight into the vault as the sync's merge does, then read.
    void arrive(
        const Entity &record, const std::function<void(Json &data)> &change, bool deleted = false)
    {
        Json form = record.toJson();
        form["revision"] = record.revision() + 1;
        form["deleted"] = deleted;
        change(form["data"]);
        await(controller->vault().put(u"records"_s, record.id(), form));
        await(controller->refresh(true).result());
        QApplication::processEvents();
    }

    QWidget *page() const { return workspace->currentNavigator()->top(); }
    PageContext context() const { return workspace->pageContext(); }

    // The record sheet shown, once it is.
    PanelHost *sheet() const
    {
        PanelHost *found = nullptr;
        waitUntil([&] {
            found = window->findChild<PanelHost *>(u"recordSheet"_s);
            return found && found->isVisible();
        });
        return found;
    }
    bool sheetClosed() const
    {
        return waitUntil([&] {
            const auto hosts = window->findChildren<PanelHost *>(u"recordSheet"_s);
            return std::none_of(
                hosts.begin(), hosts.end(), [](PanelHost *h) { return h->isVisible(); });
        });
    }
    static QString sheetTitle(PanelHost *host)
    {
        return host->findChild<QLabel *>(u"panelTitle"_s)->text();
    }
    // Runs `body` narrow and wide, light and dark, from the Accueil tab each time.
    template <typename Body> void inEveryLook(Body body)
    {
        WorkspaceTest::inEveryLook([&](bool dark) {
            body(dark);
            workspace->select(0);
            QApplication::processEvents();
        });
    }

    QString message() const
    {
        Messenger *messenger = Messenger::of(window.get());
        return messenger && messenger->isShowing() ? messenger->text() : QString();
    }
};

} // namespace toravel::records::test
