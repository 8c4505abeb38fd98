#include "form_fixture.h"

#include "design.h"
#include "support/screenshots.h"
#include "ui/forms/draft.h"

#include <QDialog>
#include <QDir>
#include <QImage>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::await;

// The theme goes back to light whatever happens, for the tests that follow.
struct LightAfterwards {
    ~LightAfterwards() { applyTheme(*qApp, false); }
};

class FormScreenshots : public test::FormFixture { };

// The task form as a dialog on a wide window and over the whole of a narrow one, in both
// palettes, filled as a user would.
TEST_F(FormScreenshots, TaskFormWideAndNarrowLightAndDark)
{
    const LightAfterwards restore;
    const QString folder = test::screenshotFolder();
    openWindow({ 1280, 860 });
    for (const QSize size : { QSize(1280, 860), QSize(600, 900) }) {
        for (const bool dark : { false, true }) {
            SCOPED_TRACE(dark ? "dark" : "light");
            applyTheme(*qApp, dark);
            window->resize(size);
            QApplication::processEvents();
            EntityForm *form = startForm({ .kind = u"task"_s,
                .values
                = Json { { "date", "2026-12-20" }, { "time", "18:30" }, { "repeat", "weekly" } } });
            ASSERT_NE(form, nullptr);
            form->draft().text(u"title"_s)->setText(u"Sortir les poubelles"_s);
            QApplication::processEvents();
            auto *dialog = qobject_cast<QDialog *>(form->parentWidget());
            EXPECT_EQ(dialog != nullptr, size.width() >= 900);
            const QImage shot = dialog ? dialog->grab().toImage() : window->grab().toImage();
            EXPECT_FALSE(shot.isNull());
            const QString file = QDir(folder).filePath(
                u"task-form-%1-%2x%3.png"_s.arg(dark ? u"dark"_s : u"light"_s)
                    .arg(size.width())
                    .arg(size.height()));
            EXPECT_TRUE(shot.save(file));
            DialogService::setNextAnswer(QDialog::Accepted);
            await(form->leave());
            EXPECT_EQ(outcome(), std::nullopt);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

} // namespace
} // namespace toravel
