/*
 * A base fixture that gives a test its own temporary directory and stops the test in set-up when
 * that directory could not be created.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace toravel::test {

// A fresh directory per test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(_dir.isValid()) << "no temporary directory"; }

    QString path() const { return _dir.path(); }
    QString filePath(const QString &name) const { return QDir(_dir.path()).filePath(name); }

private:
    QTemporaryDir _dir;
};

} // namespace toravel::test
