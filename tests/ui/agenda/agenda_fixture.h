/*
 * Gives the agenda tests their common ground: a fixed present, a workspace already on the Agenda
 * tab, access to that tab and a way to save documents. It also gathers the headers and
 * using-declarations the test files rely on. A derived fixture with its own `SetUp` must call this
 * one first, since the tab is only reached here.
 */
#pragma once

#include "core/data_values.h"
#include "core/entity.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "platform/plugin_registry.h"
#include "support/async.h"
#include "support/fake_platform.h"
#include "support/workspace_fixture.h"
#include "ui/agenda/agenda_tab.h"
#include "ui/agenda/month_grid.h"
#include "ui/agenda/time_grid.h"
#include "ui/components/app_lifecycle.h"
#include "ui/components/dialogs.h"
#include "ui/components/panel.h"
#include "ui/forms/draft.h"
#include "ui/forms/entity_form.h"
#include "ui/scope.h"
#include "ui/shell/navigator.h"
#include "ui/shell/workspace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>

#include <memory>

namespace toravel::agenda::test {

using namespace Qt::StringLiterals;
using toravel::test::await;
using toravel::test::waitUntil;

// A Thursday morning in July.
inline const QDateTime fixedNow { QDate(2025, 7, 10), QTime(9, 0) };

// The workspace over the sample household on a clock the test sets, with the Agenda tab shown.
class AgendaTest : public toravel::test::WorkspaceTest {
protected:
    AgendaTest()
        : WorkspaceTest(fixedNow)
    {
    }

    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // Index 1 is the Agenda tab, the same index `agenda()` reads its navigator from; the two
        // must change together.
        workspace->select(1);
        settle();
    }

    // The cast gives null when the root is no `AgendaTab`, so tests that replace the page wait for
    // it or assert it first.
    AgendaTab *agenda() const { return qobject_cast<AgendaTab *>(workspace->navigator(1)->root()); }

    // Saves a document of the household that expires on `expires`.
    EntityPtr savedDocument(const QString &title, const QString &expires)
    {
        // No file is stored here: the bytes only serve to give `size` and `sha256` values that
        // agree with each other. The title is part of them, so documents with different titles get
        // different hashes.
        const QByteArray bytes = "%PDF-1.4 " + title.toUtf8();
        return saved(u"document"_s,
            { { "title", title.toStdString() }, { "category", "Identité" },
                { "expires", expires.toStdString() }, { "name", "scan.pdf" },
                { "mime", "application/pdf" }, { "size", bytes.size() },
                { "sha256",
                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)
                        .toHex()
                        .toStdString() } });
    }
};

} // namespace toravel::agenda::test
