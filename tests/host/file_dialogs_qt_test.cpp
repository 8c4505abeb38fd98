/*
 * Checks a folder chooser with an answer set beforehand, which replaces the dialog for one call,
 * then with a Qt dialog accepted from inside the wait.
 */
#include "file_dialogs_qt.h"

#include "host/file_dialog_answer.h"
#include "support/async.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace toravel {
namespace {

using test::await;

class QtFileDialogsTest : public test::TempDirTest { };

TEST_F(QtFileDialogsTest, GivesTheChosenFolder)
{
    QtFileDialogs dialogs;
    QtFileDialogs::setNextFolder(path());
    EXPECT_EQ(await(dialogs.chooseFolder(QStringLiteral("Dossier"))), path());
    // An empty answer stands for a cancelled dialog.
    QtFileDialogs::setNextFolder(QString());
    EXPECT_EQ(await(dialogs.chooseFolder(QStringLiteral("Dossier"))), std::nullopt);

    test::Seen seen;
    const QString folder = path();
    test::answerNextDialog(seen, [folder](QFileDialog *dialog) {
        dialog->setDirectory(folder);
        dialog->selectFile(folder);
        // QFileDialog declares accept protected, so the call goes through QDialog, where it is
        // public.
        static_cast<QDialog *>(dialog)->accept();
    });
    EXPECT_EQ(await(dialogs.chooseFolder(QStringLiteral("Dossier"))), folder);
    EXPECT_TRUE(seen.qtDialog);
    EXPECT_EQ(seen.name, QStringLiteral("folderDialog"));
}

} // namespace
} // namespace toravel
