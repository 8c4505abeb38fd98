// Rules the compiler cannot enforce, checked over the source tree itself.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;

// The folders whose sources follow the rules, relative to the source tree.
const QStringList folders { u"app"_s, u"host"_s, u"tests"_s, u"bench"_s };

// Every C++ source under the folders, as paths relative to the source tree, in order.
QStringList sources()
{
    const QDir root(QStringLiteral(TORAVEL_SOURCE_DIR));
    QStringList found;
    for (const QString &folder : folders) {
        QDirIterator files(root.filePath(folder), { u"*.h"_s, u"*.cpp"_s }, QDir::Files,
            QDirIterator::Subdirectories);
        while (files.hasNext())
            found.append(root.relativeFilePath(files.next()));
    }
    found.sort();
    return found;
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The code with its comments, string literals and character literals blanked out, line breaks
// kept, so that positions still give line numbers.
QString codeOnly(const QString &text)
{
    QString code = text;
    const qsizetype size = code.size();
    const auto blank = [&code](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (code[i] != u'\n')
                code[i] = u' ';
        }
    };
    // The end of a quoted literal opened at `from`, past its closing quote.
    const auto quotedEnd = [&text, size](qsizetype from, QChar quote) {
        qsizetype i = from + 1;
        while (i < size && text[i] != quote && text[i] != u'\n')
            i += text[i] == u'\\' ? 2 : 1;
        return std::min(i + 1, size);
    };
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        const QChar next = i + 1 < size ? text[i + 1] : QChar();
        qsizetype end = i;
        if (c == u'/' && next == u'/') {
            end = text.indexOf(u'\n', i);
            end = end < 0 ? size : end;
        } else if (c == u'/' && next == u'*') {
            end = text.indexOf(u"*/"_s, i + 2);
            end = end < 0 ? size : end + 2;
        } else if (c == u'"' && i > 0 && text[i - 1] == u'R') {
            const qsizetype open = text.indexOf(u'(', i);
            const QString close = u')' + text.mid(i + 1, open - i - 1) + u'"';
            end = open < 0 ? size : text.indexOf(close, open);
            end = end < 0 ? size : end + close.size();
        } else if (c == u'"') {
            end = quotedEnd(i, c);
        } else if (c == u'\'') {
            // A quote inside a number (26'214'400) separates digits.
            qsizetype start = i;
            while (start > 0 && isWordCharacter(text[start - 1]))
                --start;
            if (start == i || !text[start].isDigit())
                end = quotedEnd(i, c);
        }
        if (end > i) {
            blank(i, end);
            i = end;
        } else {
            ++i;
        }
    }
    return code;
}

// The lines (from 1) of the co_await expressions of `code` whose operand is not a plain
// name: a name, or std::move of a name.
QList<int> awaitsOfExpressions(const QString &code)
{
    static const QRegularExpression await(u"\\bco_await\\b"_s);
    // A name, or std::move of a name, that nothing follows: no call, member, brace or scope.
    static const QRegularExpression plain(
        u"\\s*(?:std::move\\s*\\(\\s*[A-Za-z_]\\w*\\s*\\)|[A-Za-z_]\\w*\\b)"
        u"(?!\\s*(?:[(.\\[{<:]|->))"_s);
    QList<int> lines;
    QRegularExpressionMatchIterator found = await.globalMatch(code);
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        const qsizetype after = match.capturedEnd();
        const QRegularExpressionMatch operand = plain.match(code, after,
            QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!operand.hasMatch())
            lines.append(int(code.left(match.capturedStart()).count(u'\n')) + 1);
    }
    return lines;
}

TEST(SourceRules, TheScannerTellsNamesFromExpressions)
{
    struct Case {
        QString code;
        QList<int> faults;
    };
    const Case cases[] = {
        { u"co_await sending;"_s, {} },
        { u"const int n = co_await std::move( sending );"_s, {} },
        { u"if (!co_await answered)"_s, {} },
        { u"co_await api.send(options);"_s, { 1 } },
        { u"co_await self->pass;"_s, { 1 } },
        { u"co_await QCoro::sleepFor(1ms);"_s, { 1 } },
        { u"co_await Turn { state };"_s, { 1 } },
        { u"co_await std::move(task).then();"_s, { 1 } },
        { u"x = 1;\n// co_await f();\nco_await\n    g(Options {});"_s, { 3 } },
        { u"s = \"co_await f()\"; c = '\"'; co_await h();"_s, { 1 } },
        { u"n = 26'214'400; q = u'\\''; co_await f();"_s, { 1 } },
        { u"/* co_await f(); */ t = R\"x(co_await f())x\";"_s, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(awaitsOfExpressions(codeOnly(c.code)), c.faults);
    }
}

// g++ 12 destroys twice the temporaries of a co_await expression (coroutine_rule_test.cpp
// shows it, and is the one file that must await such an expression), so every co_await
// awaits a name: the task is built into a local first.
TEST(SourceRules, EveryAwaitAwaitsAName)
{
    const QString exempt = u"tests/core/coroutine_rule_test.cpp"_s;
    const QStringList files = sources();
    ASSERT_TRUE(files.contains(exempt)) << "the source tree is not at " << TORAVEL_SOURCE_DIR;
    const QDir root(QStringLiteral(TORAVEL_SOURCE_DIR));
    QStringList faults;
    for (const QString &path : files) {
        if (path == exempt)
            continue;
        QFile file(root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString code = codeOnly(QString::fromUtf8(file.readAll()));
        for (const int line : awaitsOfExpressions(code))
            faults.append(path + u':' + QString::number(line));
    }
    EXPECT_TRUE(faults.isEmpty()) << "co_await of an expression (build the task into a named "
                                     "local, then await the name):\n"
                                  << faults.join(u'\n').toStdString();
}

// The lines (from 1) of `code` where a button is pressed or an action run by a call on the
// object itself, as no person can: click(), animateClick() or trigger() on it, or the same
// member handed to a call.
QList<int> callsStandingForAPerson(const QString &code)
{
    static const QRegularExpression call(
        u"(?:(?:\\.|->)\\s*(?:click|animateClick|trigger)\\s*\\("
        u"|&\\s*\\w+\\s*::\\s*(?:click|animateClick|trigger)\\b)"_s);
    QList<int> lines;
    QRegularExpressionMatchIterator found = call.globalMatch(code);
    while (found.hasNext()) {
        const int line = int(code.left(found.next().capturedStart()).count(u'\n')) + 1;
        if (lines.isEmpty() || lines.last() != line)
            lines.append(line);
    }
    return lines;
}

TEST(SourceRules, TheScannerTellsAPersonFromACallOnTheWidget)
{
    struct Case {
        QString code;
        QList<int> faults;
    };
    const Case cases[] = {
        { u"person::click(button);"_s, {} },
        { u"person::click(row->toggle(), QPoint(2, 3));"_s, {} },
        { u"QTest::mouseClick(window, Qt::LeftButton);"_s, {} },
        { u"const auto clickable = whyNotClickable(button);"_s, {} },
        { u"button->click();"_s, { 1 } },
        { u"x = 1;\nbox.animateClick();"_s, { 2 } },
        { u"menu->actions().at(0)->trigger ();"_s, { 1 } },
        { u"QTimer::singleShot(0, ok, &QPushButton::click);"_s, { 1 } },
        { u"// button->click();\ns = \"a.trigger()\";"_s, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(callsStandingForAPerson(codeOnly(c.code)), c.faults);
    }
}

// The screen tests act as a person does, through the helper in tests/support that clicks where
// a widget is on screen: a click() on the object reaches a button that is hidden, covered or
// scrolled away, and so proves nothing about what a person can do.
TEST(SourceRules, ScreenTestsClickAsAPersonDoes)
{
    // Still being moved to the helper on other branches; emptied once they are all merged.
    const QStringList notYetMoved {
        u"tests/ui/agenda/agenda_tab_test.cpp"_s,
        u"tests/ui/emergency/"_s,
        u"tests/ui/equipment/"_s,
        u"tests/ui/house/"_s,
        u"tests/ui/notes/notes_tab_test.cpp"_s,
        u"tests/ui/spaces/family_test.cpp"_s,
        u"tests/ui/water/"_s,
    };
    const QDir root(QStringLiteral(TORAVEL_SOURCE_DIR));
    QStringList faults;
    for (const QString &path : sources()) {
        if (!path.startsWith(u"tests/ui/"_s)
            || std::any_of(notYetMoved.begin(), notYetMoved.end(),
                [&path](const QString &open) { return path.startsWith(open); }))
            continue;
        QFile file(root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString code = codeOnly(QString::fromUtf8(file.readAll()));
        for (const int line : callsStandingForAPerson(code))
            faults.append(path + u':' + QString::number(line));
    }
    EXPECT_TRUE(faults.isEmpty())
        << "a click, animateClick or trigger on the object in place of a person (use "
           "person::click, person::choose or person::press from tests/support/person.h):\n"
        << faults.join(u'\n').toStdString();
}

} // namespace
} // namespace toravel
