/*
 * Loads Qt's own translations into the running application, then checks that standard dialog
 * buttons come out in French.
 */
#include "main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

namespace toravel {
namespace {

TEST(QtTranslations, StandardButtonsReadInFrench)
{
    ASSERT_TRUE(loadQtTranslations(*QCoreApplication::instance()))
        << "qtbase_fr.qm not found: is qt6-translations-l10n installed?";
    // Built only after the load succeeds, because the buttons take their captions when created.
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
    EXPECT_EQ(box.button(QDialogButtonBox::Close)->text(), QStringLiteral("Fermer"));
}

} // namespace
} // namespace toravel
