/*
 * Checks how a theme choice is read from and written to appearance.json, and how it combines with
 * the desktop's preference to give dark(). Each test loads an Appearance from the fixture's
 * directory or from an empty path. The fixture reads and writes the raw file beside it, so the
 * stored bytes are checked without going through the class. A settable ColorScheme plays the
 * desktop and passes its changes on by signal.
 */
#include "data/appearance.h"

#include "support/temp_dir.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace toravel {
namespace {

class GivenScheme : public ColorScheme {
public:
    bool dark() const override { return _dark; }
    // The value is stored before the signal, so a slot that calls dark() sees the new one. It
    // emits even when the value stays the same.
    void set(bool dark)
    {
        _dark = dark;
        Q_EMIT changed();
    }

private:
    bool _dark = false;
};

class AppearanceTest : public test::TempDirTest {
protected:
    void store(const QByteArray &content)
    {
        QFile file(filePath(QStringLiteral("appearance.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray stored()
    {
        QFile file(filePath(QStringLiteral("appearance.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
};

TEST_F(AppearanceTest, ReadsOnlyAnExactName)
{
    struct Row {
        const char *content;
        ThemeMode mode;
    };
    // Only the first three rows hold a known name. The others differ in case, have a number for
    // the name, are no object, or are cut short, and each falls back to system.
    for (const Row &row : { Row { "{\"theme\":\"dark\"}", ThemeMode::dark },
             Row { "{\"theme\":\"light\"}", ThemeMode::light },
             Row { "{\"theme\":\"system\"}", ThemeMode::system },
             Row { "{\"theme\":\"Dark\"}", ThemeMode::system },
             Row { "{\"theme\":2}", ThemeMode::system }, Row { "\"dark\"", ThemeMode::system },
             Row { "{\"theme\":", ThemeMode::system } }) {
        SCOPED_TRACE(row.content);
        store(row.content);
        EXPECT_EQ(Appearance::load(path())->value(), row.mode);
    }
    QFile::remove(filePath(QStringLiteral("appearance.json")));
    EXPECT_EQ(Appearance::load(path())->value(), ThemeMode::system);
}

TEST_F(AppearanceTest, ChoosingWritesTheNameAndRepairsADamagedFile)
{
    store("not json");
    auto appearance = Appearance::load(path());
    QSignalSpy changes(appearance.get(), &Appearance::changed);
    appearance->choose(ThemeMode::dark);
    EXPECT_EQ(stored(), "{\"theme\":\"dark\"}");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(Appearance::load(path())->value(), ThemeMode::dark);
}

TEST_F(AppearanceTest, WithoutDirectoryTheChoiceHoldsForTheRunOnly)
{
    auto appearance = Appearance::load(QString());
    appearance->choose(ThemeMode::light);
    EXPECT_EQ(appearance->value(), ThemeMode::light);
}

TEST_F(AppearanceTest, SystemFollowsTheDesktopAndIsLightWithoutOne)
{
    EXPECT_FALSE(Appearance::load(path())->dark());

    auto desktop = std::make_shared<GivenScheme>();
    auto appearance = Appearance::load(path(), desktop);
    QSignalSpy changes(appearance.get(), &Appearance::changed);
    EXPECT_FALSE(appearance->dark());
    desktop->set(true);
    EXPECT_TRUE(appearance->dark());
    EXPECT_EQ(changes.count(), 1);

    appearance->choose(ThemeMode::light);
    EXPECT_FALSE(appearance->dark());
    desktop->set(false);
    desktop->set(true);
    // One change came from the desktop turning dark and one from choosing light. The two desktop
    // switches after that add none.
    EXPECT_EQ(changes.count(), 2) << "a fixed choice ignores the desktop";
    appearance->choose(ThemeMode::dark);
    EXPECT_TRUE(appearance->dark());
}

} // namespace
} // namespace toravel
