#pragma once

#include "support/workspace_fixture.h"

#include <QVBoxLayout>

#include <optional>

namespace toravel::test {

// The workspace over the sample household on the wall clock's day (an account without a
// server, where every record may be written), with a way to open the entry form and reach it
// while it is open.
class FormFixture : public WorkspaceTest {
protected:
    FormFixture()
        : WorkspaceTest(QDateTime::currentDateTime())
    {
    }

    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // The tests size the window itself: the workspace follows it.
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(workspace);
    }

    // The window at that size.
    void openWindow(QSize size) { resize(size); }

    void TearDown() override
    {
        opening.reset();
        WorkspaceTest::TearDown();
    }

    // Opens the form over the workspace and gives it once it shows.
    EntityForm *startForm(FormRequest request)
    {
        opening.emplace(workspace->openForm(workspace, std::move(request)));
        return openedForm();
    }

    // What the form closed with.
    std::optional<Entity> outcome()
    {
        std::optional<Entity> result = await(std::move(*opening));
        opening.reset();
        return result;
    }

    EntityPtr newest(const QString &kind) const
    {
        EntityPtr found;
        for (const EntityPtr &record : controller->list(kind)) {
            if (!found || record->updatedAt() > found->updatedAt())
                found = record;
        }
        return found;
    }

    bool pending(const QString &id) const
    {
        for (const auto &operation : controller->operations()) {
            if (operation->value("id", std::string()) == id.toStdString())
                return true;
        }
        return false;
    }

    std::optional<QCoro::Task<std::optional<Entity>>> opening;
};

} // namespace toravel::test
