// Rules the compiler cannot enforce, checked over the source tree itself.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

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

int lineAt(const QString &code, qsizetype position)
{
    return int(code.left(position).count(u'\n')) + 1;
}

// The lines of `code` that reach the controller writable other than as the parameter of a
// write: a pointer or a smart pointer to it, a reference kept, bound by hand or taken by a
// named function, a const_cast to it, a call of the context's writing(). A write is a lambda
// (or a function type) taking the controller, handed to a page part's attempt, which alone
// runs it with the controller.
QList<int> writableControllers(const QString &code)
{
    static const QRegularExpression named(u"\\bOrvoController\\b"_s);
    static const QRegularExpression readOnly(u"\\bconst\\s*$"_s);
    static const QRegularExpression member(u"^\\s*::"_s);
    static const QRegularExpression declared(u"\\b(?:class|struct)\\s*$"_s);
    static const QRegularExpression parameter(u"^\\s*&\\s*\\w*\\s*[,)]"_s);
    // The parameter list of a lambda or of a function type opens here.
    static const QRegularExpression ofAWrite(u"(?:\\]|>)\\s*\\(\\s*$"_s);
    static const QRegularExpression cast(u"\\bconst_cast\\s*<\\s*$"_s);
    static const QRegularExpression writing(u"\\bwriting\\s*\\("_s);
    QList<int> lines;
    QRegularExpressionMatchIterator found = named.globalMatch(code);
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        // Wide enough for a parameter list broken after its opening.
        const QString before = code.mid(std::max<qsizetype>(0, match.capturedStart() - 120),
            std::min<qsizetype>(120, match.capturedStart()));
        const QString after = code.mid(match.capturedEnd(), 80);
        const bool allowed = !cast.match(before).hasMatch()
            && (readOnly.match(before).hasMatch() || member.match(after).hasMatch()
                || declared.match(before).hasMatch()
                || (parameter.match(after).hasMatch() && ofAWrite.match(before).hasMatch()));
        if (!allowed)
            lines.append(lineAt(code, match.capturedStart()));
    }
    QRegularExpressionMatchIterator calls = writing.globalMatch(code);
    while (calls.hasNext())
        lines.append(lineAt(code, calls.next().capturedStart()));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The lines of `code` where a capturing coroutine lambda is kept in a local or called where it
// is made. Its captures live in the lambda, not in the coroutine's frame: the lambda must
// outlive the task, which holds only when it is handed to what keeps it until the task ends
// (attempt, attemptingInline, launch, a kept std::function).
QList<int> unheldCoroutineLambdas(const QString &code)
{
    static const QRegularExpression lambda(
        u"\\[([^\\[\\]]*)\\]\\s*\\(([^()]|\\([^()]*\\))*\\)\\s*(?:mutable\\s*)?"
        u"->\\s*[\\w:]*Task\\b"_s);
    static const QRegularExpression local(u"\\bauto\\s*&{0,2}\\s*\\w+\\s*=\\s*$"_s);
    static const QRegularExpression called(u"^\\s*\\("_s);
    static const QRegularExpression suspends(u"\\bco_(?:await|return|yield)\\b"_s);
    QList<int> lines;
    QRegularExpressionMatchIterator found = lambda.globalMatch(code);
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        if (match.captured(1).trimmed().isEmpty())
            continue;
        const qsizetype open = code.indexOf(u'{', match.capturedEnd());
        if (open < 0)
            continue;
        qsizetype close = open;
        for (int depth = 0; close < code.size(); ++close) {
            depth += code[close] == u'{' ? 1 : code[close] == u'}' ? -1 : 0;
            if (depth == 0)
                break;
        }
        if (!suspends.match(code.mid(open, close - open)).hasMatch())
            continue;
        const QString before = code.mid(std::max<qsizetype>(0, match.capturedStart() - 60),
            std::min<qsizetype>(60, match.capturedStart()));
        if (local.match(before).hasMatch() || called.match(code.mid(close + 1, 20)).hasMatch())
            lines.append(lineAt(code, match.capturedStart()));
    }
    return lines;
}

// The lines of `code` where a confirmation asked by hand is followed by a write in the same
// function: a write after a question goes through confirmedAttempt, which asks and writes in
// one call and drops the write once its page has gone. A write is told by how it runs, not by
// the name of what it calls: whatever goes through attempt, attempting, attemptingInline, run
// or launch, or a function taking the writable controller. A function is the outermost block
// around the question that is not a namespace, a class or a struct.
QList<int> writesAfterAConfirmation(const QString &code)
{
    static const QRegularExpression asked(u"\\bcomponents\\s*::\\s*confirm\\s*\\("_s);
    static const QRegularExpression write(
        u"\\b(?:attempt|attempting|attemptingInline|confirmedAttempt|run|launch|writing)\\s*\\("
        u"|\\(\\s*OrvoController\\s*&"_s);
    static const QRegularExpression scope(
        u"\\b(?:namespace(?:\\s+[\\w:]+)?|(?:class|struct)\\s+\\w+[^;{}()]*)\\s*$"_s);
    QList<int> lines;
    QRegularExpressionMatchIterator found = asked.globalMatch(code);
    while (found.hasNext()) {
        const qsizetype at = found.next().capturedStart();
        // The braces open at the question, outermost first.
        QList<qsizetype> open;
        for (qsizetype i = 0; i < at; ++i) {
            if (code[i] == u'{')
                open.append(i);
            else if (code[i] == u'}' && !open.isEmpty())
                open.removeLast();
        }
        const auto body = std::find_if(open.cbegin(), open.cend(), [&code](qsizetype brace) {
            const qsizetype from = std::max<qsizetype>(0, brace - 120);
            return !scope.match(code.mid(from, brace - from)).hasMatch();
        });
        if (body == open.cend())
            continue;
        qsizetype end = *body;
        for (int depth = 0; end < code.size(); ++end) {
            depth += code[end] == u'{' ? 1 : code[end] == u'}' ? -1 : 0;
            if (depth == 0)
                break;
        }
        if (write.match(code.mid(at, end - at)).hasMatch())
            lines.append(lineAt(code, at));
    }
    return lines;
}

// The faults `rule` finds in the C++ sources under `folder`, as "path:line", but in `exempt`
// (paths starting with one of them).
QStringList faultsUnder(const QString &folder, const QStringList &exempt,
    const std::function<QList<int>(const QString &code)> &rule)
{
    const QDir root(QStringLiteral(TORAVEL_SOURCE_DIR));
    QStringList faults;
    for (const QString &path : sources()) {
        if (!path.startsWith(folder + u'/'))
            continue;
        if (std::any_of(exempt.cbegin(), exempt.cend(),
                [&path](const QString &start) { return path.startsWith(start); }))
            continue;
        QFile file(root.filePath(path));
        if (!file.open(QIODevice::ReadOnly)) {
            faults.append(path + u": unreadable"_s);
            continue;
        }
        for (const int line : rule(codeOnly(QString::fromUtf8(file.readAll()))))
            faults.append(path + u':' + QString::number(line));
    }
    return faults;
}

// Each case's code, run through `rule` once blanked, gives the lines of its faults.
struct ScannedCase {
    QString code;
    QList<int> faults;
};

void expectScanned(
    const std::function<QList<int>(const QString &code)> &rule, const QList<ScannedCase> &cases)
{
    for (const ScannedCase &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(rule(codeOnly(c.code)), c.faults);
    }
}

TEST(SourceRules, TheScannerTellsWritableControllers)
{
    expectScanned(writableControllers,
        {
            { u"const OrvoController &controller = page.controller();"_s, {} },
            { u"attempt([id](OrvoController &controller) { return controller.remove(id); });"_s,
                {} },
            { u"using Write = std::function<QCoro::Task<>(OrvoController &)>;"_s, {} },
            { u"class OrvoController;\nconnect(&c, &OrvoController::changed, this, f);"_s, {} },
            { u"QPointer<const OrvoController> shown;"_s, {} },
            { u"QPointer<OrvoController> writable = page.controller;"_s, { 1 } },
            { u"x = 1;\nOrvoController *writer = nullptr;"_s, { 2 } },
            { u"OrvoController &writer = *context.controller;"_s, { 1 } },
            { u"auto &c = const_cast<OrvoController &>(controller());"_s, { 1 } },
            { u"// QPointer<OrvoController> in a comment\ns = \"OrvoController *\";"_s, {} },
            { u"auto w = from.attempting([shown, page = from.context(), token = *token](\n"
              u"                                                OrvoController &c) { f(c); });"_s,
                {} },
            { u"using Step = std::function<QCoro::Task<void>(OrvoController &, Json grant)>;"_s,
                {} },
            { u"QCoro::Task<> saveRows(OrvoController &writable, Entity panel);"_s, { 1 } },
            { u"x = 1;\nvoid keep(int n, OrvoController &c);"_s, { 2 } },
            { u"auto saving = context.writing([](OrvoController &c) { return c.save(e); });"_s,
                { 1 } },
            { u"x = 1;\nreturn page.writing (write);"_s, { 2 } },
            { u"auto writing = saveRows(w);\nco_await writing;\npart.attemptingInline(w);"_s, {} },
        });
}

TEST(SourceRules, TheScannerTellsUnheldCoroutineLambdas)
{
    expectScanned(unheldCoroutineLambdas,
        {
            { u"launch(this, [self, id]() -> QCoro::Task<> { co_await f(id); });"_s, {} },
            { u"services.read = [page](QString id) -> QCoro::Task<Json> { co_return x; };"_s, {} },
            { u"auto running = []() -> QCoro::Task<> { co_await f(); };"_s, {} },
            { u"auto making = [x](int n) { return g(x, n); };"_s, {} },
            { u"auto step = [x]() -> QCoro::Task<> { return f(x); };"_s, {} },
            { u"auto step = [x]() -> QCoro::Task<> {\n if (a) { co_await f(x); }\n};"_s, { 1 } },
            { u"auto task = [&]() -> QCoro::Task<int> { co_return co_await g(); }();"_s, { 1 } },
            { u"x = 0;\nrun([this] { return [this]() -> QCoro::Task<> { co_await h(); }(); });"_s,
                { 2 } },
        });
}

// Screens read the account and write only through a page part (a page's, a section's, or one
// made over the widget a helper stands on): its attempt is the one way a write gets the
// controller. The shell, which opens and closes the account, holds it.
TEST(SourceRules, ScreensReachTheControllerWritableOnlyThroughAWrite)
{
    const QStringList faults = faultsUnder(u"app/ui"_s,
        { u"app/ui/shell/"_s, u"app/ui/components/page.h"_s, u"app/ui/components/page.cpp"_s },
        writableControllers);
    EXPECT_TRUE(faults.isEmpty())
        << "the controller reached writable (read it through controller(), write through a "
           "page part's attempt, attempting or attemptingInline):\n"
        << faults.join(u'\n').toStdString();
}

// The rule stated beside attempt in page.h.
TEST(SourceRules, CoroutineLambdasAreHeldUntilTheirTaskEnds)
{
    QStringList faults;
    for (const QString &folder : folders)
        faults += faultsUnder(
            folder, { u"tests/core/coroutine_rule_test.cpp"_s }, unheldCoroutineLambdas);
    EXPECT_TRUE(faults.isEmpty())
        << "a capturing coroutine lambda kept in a local or called where it is made (hand it "
           "to attempt, launch or attemptingInline, or capture nothing it reads after an "
           "await):\n"
        << faults.join(u'\n').toStdString();
}

TEST(SourceRules, TheScannerTellsWritesAfterAConfirmation)
{
    expectScanned(writesAfterAConfirmation,
        {
            { u"void f()\n{\n    auto asking = components::confirm(this, a, m, t);\n"
              u"    co_await asking;\n    auto w = attempting(write);\n}"_s,
                { 3 } },
            { u"namespace x {\nvoid f()\n{\n    if (on) {\n"
              u"        auto asking = components::confirm(this, a, m, t);\n    }\n"
              u"    auto w = context.writing(write);\n}\n}"_s,
                { 5 } },
            { u"class P {\n    void f() { auto q = components::confirm(p, a, m, t); "
              u"run([] { attempt(w); }); }\n};"_s,
                { 2 } },
            { u"void f()\n{\n    auto w = attempting([](auto &c) {\n"
              u"        auto q = components::confirm(p, a, m, t);\n        save();\n    });\n}"_s,
                {} },
            { u"void f()\n{\n    auto q = components::confirm(this, a, m, t);\n    "
              u"draft.removeRow(row);\n}\nvoid g()\n{\n    attempt(w);\n}"_s,
                {} },
            { u"void f()\n{\n    auto q = confirmedAttempt(question, write);\n}"_s, {} },
            { u"// components::confirm(this, a, m, t); attempt(w);\n"_s, {} },
            { u"void f()\n{\n    auto q = components::confirm(this, a, m, t);\n"
              u"    co_await q;\n    self->run([self] { return self->clearAll(); });\n}"_s,
                { 3 } },
            { u"void f()\n{\n    auto q = components::confirm(this, a, m, t);\n"
              u"    components::launch(this, [this] { return forget(); });\n}"_s,
                { 3 } },
            { u"void f()\n{\n    auto q = components::confirm(this, a, m, t);\n"
              u"    auto w = part().attemptingInline(write);\n}"_s,
                { 3 } },
            { u"void f()\n{\n    auto q = components::confirm(this, a, m, t);\n"
              u"    keep([id](OrvoController &c) { return c.remove(id); });\n}"_s,
                { 3 } },
            { u"void f()\n{\n    auto q = components::confirm(this, a, m, t);\n"
              u"    show([](const OrvoController &c) { return c.closed(); });\n"
              u"    rerun(x);\n}"_s,
                {} },
        });
}

// A confirmation followed by a write is one call, confirmedAttempt, on the page or section
// that asks (its widget gone, the write is dropped); confirmations that write nothing ask by
// hand. The kit itself asks by hand.
TEST(SourceRules, AWriteAfterAQuestionGoesThroughConfirmedAttempt)
{
    const QStringList faults
        = faultsUnder(u"app"_s, { u"app/ui/components/"_s }, writesAfterAConfirmation);
    EXPECT_TRUE(faults.isEmpty())
        << "a write after components::confirm in the same function (ask and write through "
           "confirmedAttempt):\n"
        << faults.join(u'\n').toStdString();
}

// The lines of `code` that read the wall clock: the current date or time, or the system clock.
QList<int> wallClockReads(const QString &code)
{
    static const QRegularExpression read(u"\\b(?:QDateTime\\s*::\\s*current\\w*|QDate\\s*::\\s*"
                                         u"currentDate|QTime\\s*::\\s*currentTime"
                                         u"|system_clock\\s*::\\s*now)\\s*\\("_s);
    QList<int> lines;
    QRegularExpressionMatchIterator found = read.globalMatch(code);
    while (found.hasNext())
        lines.append(lineAt(code, found.next().capturedStart()));
    return lines;
}

TEST(SourceRules, TheScannerTellsWallClockReads)
{
    expectScanned(wallClockReads,
        {
            { u"const QDateTime now = page.now();\nconst QDate today = today().date();"_s, {} },
            { u"const QDateTime at = QDateTime::currentDateTime();"_s, { 1 } },
            { u"x = 1;\nif (day < QDate::currentDate()) {}"_s, { 2 } },
            { u"auto t = QTime::currentTime ();\nauto s = QDateTime::currentMSecsSinceEpoch();"_s,
                { 1, 2 } },
            { u"auto n = std::chrono::system_clock::now();"_s, { 1 } },
            { u"// QDateTime::currentDateTime()\ns = \"QDate::currentDate()\";"_s, {} },
            { u"QElapsedTimer timer;\ntimer.start();"_s, {} },
        });
}

// A screen reads the time from its page's clock, which the shell sets (a test sets it too), so
// that what it shows and what it stamps (a task completed, an upkeep noted) agree with the
// day it shows. The shell, which makes the clock, and the context that falls back on it read
// the wall clock.
TEST(SourceRules, ScreensTellTheTimeByTheirPagesClock)
{
    const QStringList faults = faultsUnder(
        u"app/ui"_s, { u"app/ui/shell/"_s, u"app/ui/components/page.cpp"_s }, wallClockReads);
    EXPECT_TRUE(faults.isEmpty())
        << "the wall clock read on a screen (read now() or today() of the page's context):\n"
        << faults.join(u'\n').toStdString();
}

TEST(SourceRules, TheScannerTellsNamesFromExpressions)
{
    expectScanned(awaitsOfExpressions,
        {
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
        });
}

// g++ 12 destroys twice the temporaries of a co_await expression (coroutine_rule_test.cpp
// shows it, and is the one file that must await such an expression), so every co_await
// awaits a name: the task is built into a local first.
TEST(SourceRules, EveryAwaitAwaitsAName)
{
    const QString exempt = u"tests/core/coroutine_rule_test.cpp"_s;
    ASSERT_TRUE(sources().contains(exempt)) << "the source tree is not at " << TORAVEL_SOURCE_DIR;
    QStringList faults;
    for (const QString &folder : folders)
        faults += faultsUnder(folder, { exempt }, awaitsOfExpressions);
    EXPECT_TRUE(faults.isEmpty()) << "co_await of an expression (build the task into a named "
                                     "local, then await the name):\n"
                                  << faults.join(u'\n').toStdString();
}

// The quoted includes of `text` with their lines (from 1), each path as it is written; an
// include in a comment or a string does not count.
QList<std::pair<int, QString>> quotedIncludes(const QString &text)
{
    static const QRegularExpression directive(
        u"^[ \\t]*#[ \\t]*include\\b"_s, QRegularExpression::MultilineOption);
    static const QRegularExpression quoted(u"[ \\t]*\"([^\"\\n]+)\""_s);
    const QString code = codeOnly(text);
    QList<std::pair<int, QString>> found;
    QRegularExpressionMatchIterator directives = directive.globalMatch(code);
    while (directives.hasNext()) {
        const QRegularExpressionMatch match = directives.next();
        const QRegularExpressionMatch path = quoted.match(text, match.capturedEnd(),
            QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (path.hasMatch())
            found.append({ lineAt(code, match.capturedStart()), path.captured(1) });
    }
    return found;
}

// The classes `code` declares with the names of their bases, namespaces dropped:
// "class X : public Y, private n::Z {" gives X with Y and Z.
QHash<QString, QStringList> derivations(const QString &code)
{
    static const QRegularExpression declared(
        u"\\b(?:class|struct)\\s+(\\w+)\\s*(?:final\\s*)?:([^{;]*)\\{"_s);
    static const QRegularExpression base(u"(?:^|,)\\s*(?:(?:public|protected|private|virtual)\\s+)*"
                                         u"(?:\\w+\\s*::\\s*)*(\\w+)"_s);
    QHash<QString, QStringList> found;
    QRegularExpressionMatchIterator classes = declared.globalMatch(code);
    while (classes.hasNext()) {
        const QRegularExpressionMatch match = classes.next();
        QStringList &names = found[match.captured(1)];
        QRegularExpressionMatchIterator bases = base.globalMatch(match.captured(2));
        while (bases.hasNext())
            names.append(bases.next().captured(1));
    }
    return found;
}

// The folder of the screens a path stands in ("components", "house/panel", empty for the
// screens' own folder), the path taken from the source tree ("app/ui/…") or as an include
// names it ("ui/…"); none for a path outside the screens.
std::optional<QString> screensFolderOf(QString path)
{
    if (path.startsWith(u"app/"_s))
        path.remove(0, 4);
    if (!path.startsWith(u"ui/"_s))
        return std::nullopt;
    QStringList parts = path.split(u'/');
    parts.removeFirst();
    parts.removeLast();
    // The house holds one folder per area of its own.
    return parts.mid(0, parts.value(0) == u"house"_s ? 2 : 1).join(u'/');
}

// The folders of the screens from the bottom up: a folder includes from its own level and
// those below it, never from above, and folders of one level use each other without a
// circle. The kit at the bottom (the components and the screens' own folder), the shell on
// top.
const QList<QStringList> screenLevels {
    { u"components"_s, u""_s },
    { u"forms"_s },
    { u"records"_s },
    { u"agenda"_s, u"documents"_s, u"emergency"_s, u"notes"_s, u"settings"_s, u"spaces"_s,
        u"today"_s, u"house/*"_s },
    { u"shell"_s },
};

// The level of a folder of the screens, from 0 at the bottom; none for a folder without a
// place.
std::optional<int> screensLevelOf(const QString &folder)
{
    for (int level = 0; level < screenLevels.size(); ++level) {
        for (const QString &named : screenLevels.at(level)) {
            const bool matches = named.endsWith(u"/*"_s)
                ? folder.startsWith(named.chopped(1)) && folder.size() > named.size() - 1
                : folder == named;
            if (matches)
                return level;
        }
    }
    return std::nullopt;
}

// One quoted include of a source of the screens.
struct ScreensInclude {
    QString from; // the including file, from the source tree
    int line = 0;
    QString to; // as written
};

// What breaks the order of the screens' folders: an include from a folder without a place or
// into one, an include from a lower folder up to a higher one, and every include between two
// folders that closes a circle between them.
QStringList screensOrderFaults(const QList<ScreensInclude> &includes)
{
    QStringList faults;
    QMap<QString, QSet<QString>> uses;
    for (const ScreensInclude &include : includes) {
        const auto from = screensFolderOf(include.from);
        const auto to = screensFolderOf(include.to);
        if (!from || !to || *from == *to)
            continue;
        const QString where = include.from + u':' + QString::number(include.line) + u' ';
        const auto fromLevel = screensLevelOf(*from);
        const auto toLevel = screensLevelOf(*to);
        if (!fromLevel || !toLevel) {
            faults.append(where + u"names a folder without a place: "_s + include.to);
            continue;
        }
        if (*toLevel > *fromLevel)
            faults.append(where + u"runs up from "_s + *from + u" to "_s + *to);
        else
            uses[*from].insert(*to);
    }
    // A use closes a circle when what it uses leads back to where it starts.
    const auto leadsTo = [&uses](const QString &start, const QString &goal) {
        QSet<QString> seen;
        QStringList waiting { start };
        while (!waiting.isEmpty()) {
            const QString folder = waiting.takeLast();
            if (folder == goal)
                return true;
            if (seen.contains(folder))
                continue;
            seen.insert(folder);
            for (const QString &next : uses.value(folder))
                waiting.append(next);
        }
        return false;
    };
    for (const ScreensInclude &include : includes) {
        const auto from = screensFolderOf(include.from);
        const auto to = screensFolderOf(include.to);
        if (from && to && uses.value(*from).contains(*to) && leadsTo(*to, *from))
            faults.append(include.from + u':' + QString::number(include.line)
                + u" closes a circle between "_s + *from + u" and "_s + *to);
    }
    return faults;
}

TEST(SourceRules, TheScannerTellsTheQuotedIncludes)
{
    const std::pair<QString, QList<std::pair<int, QString>>> cases[] = {
        { u"#include \"ui/components/page.h\"\n#include <QWidget>"_s,
            { { 1, u"ui/components/page.h"_s } } },
        { u"x\n  #  include   \"a/b.h\"  // why\n"_s, { { 2, u"a/b.h"_s } } },
        { u"// #include \"a.h\"\n/* #include \"b.h\"\n */ s = \"#include \\\"c.h\\\"\";"_s, {} },
        { u"#include \"dialogs.moc\"\n#include_next <x>"_s, { { 1, u"dialogs.moc"_s } } },
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(quotedIncludes(text), expected);
    }
}

TEST(SourceRules, TheScannerPlacesTheScreensFolders)
{
    const std::pair<QString, std::optional<QString>> folders[] = {
        { u"app/ui/components/page.h"_s, u"components"_s },
        { u"ui/house/panel/panel_page.h"_s, u"house/panel"_s },
        { u"ui/scope.h"_s, u""_s },
        { u"ui/house/orphan.h"_s, u"house"_s },
        { u"core/entity.h"_s, std::nullopt },
        { u"app/data/vault.h"_s, std::nullopt },
    };
    for (const auto &[path, folder] : folders) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(screensFolderOf(path), folder);
    }
    EXPECT_EQ(screensLevelOf(u"house/water"_s), screensLevelOf(u"agenda"_s));
    EXPECT_LT(screensLevelOf(u"components"_s), screensLevelOf(u"forms"_s));
    EXPECT_LT(screensLevelOf(u"records"_s), screensLevelOf(u"today"_s));
    EXPECT_LT(screensLevelOf(u"today"_s), screensLevelOf(u"shell"_s));
    EXPECT_EQ(screensLevelOf(u"house"_s), std::nullopt);
    EXPECT_EQ(screensLevelOf(u"gadgets"_s), std::nullopt);
}

TEST(SourceRules, TheScannerTellsIncludesAgainstTheOrder)
{
    struct Case {
        const char *what;
        QList<ScreensInclude> includes;
        QStringList faults;
    };
    const Case cases[] = {
        { "down, across one folder, and outside the screens",
            {
                { u"app/ui/shell/sidebar.cpp"_s, 3, u"ui/spaces/space.h"_s },
                { u"app/ui/spaces/space.h"_s, 4, u"ui/components/page.h"_s },
                { u"app/ui/spaces/space.cpp"_s, 1, u"ui/spaces/space.h"_s },
                { u"app/ui/today/today_tab.cpp"_s, 5, u"ui/house/setup/open_setup.h"_s },
                { u"app/ui/house/home/home_page.cpp"_s, 6, u"ui/house/panel/panel_page.h"_s },
                { u"app/ui/components/page.h"_s, 2, u"core/entity.h"_s },
                { u"app/data/vault.cpp"_s, 2, u"ui/shell/workspace.h"_s },
            },
            {} },
        { "up",
            {
                { u"app/ui/spaces/space_card.h"_s, 3, u"ui/shell/space.h"_s },
                { u"app/ui/components/page.cpp"_s, 9, u"ui/forms/draft.h"_s },
            },
            { u"app/ui/spaces/space_card.h:3 runs up from spaces to shell"_s,
                u"app/ui/components/page.cpp:9 runs up from components to forms"_s } },
        { "a circle between areas, closed by every include on it",
            {
                { u"app/ui/house/setup/a.cpp"_s, 1, u"ui/house/equipment/b.h"_s },
                { u"app/ui/house/equipment/b.cpp"_s, 2, u"ui/today/c.h"_s },
                { u"app/ui/today/c.cpp"_s, 3, u"ui/house/setup/d.h"_s },
                { u"app/ui/today/c.cpp"_s, 4, u"ui/agenda/e.h"_s },
            },
            { u"app/ui/house/setup/a.cpp:1 closes a circle between house/setup and "
              u"house/equipment"_s,
                u"app/ui/house/equipment/b.cpp:2 closes a circle between house/equipment and "
                u"today"_s,
                u"app/ui/today/c.cpp:3 closes a circle between today and house/setup"_s } },
        { "a folder without a place",
            { { u"app/ui/gadgets/g.cpp"_s, 7, u"ui/components/page.h"_s },
                { u"app/ui/today/t.cpp"_s, 8, u"ui/house/h.h"_s } },
            { u"app/ui/gadgets/g.cpp:7 names a folder without a place: ui/components/page.h"_s,
                u"app/ui/today/t.cpp:8 names a folder without a place: ui/house/h.h"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(screensOrderFaults(c.includes), c.faults);
    }
}

// The screens stand in an order: the kit at the bottom, the forms and the record pieces on it,
// the areas above them, the shell on top, and no circle between folders, so that a folder can
// be read, tested and moved with only what stands below it.
TEST(SourceRules, ScreensIncludeOnlyDownwardsAndWithoutACircle)
{
    const QDir root(QStringLiteral(TORAVEL_SOURCE_DIR));
    QList<ScreensInclude> includes;
    for (const QString &path : sources()) {
        if (!path.startsWith(u"app/ui/"_s))
            continue;
        QFile file(root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        for (const auto &[line, included] : quotedIncludes(QString::fromUtf8(file.readAll())))
            includes.append({ path, line, included });
    }
    ASSERT_FALSE(includes.isEmpty()) << "the source tree is not at " << TORAVEL_SOURCE_DIR;
    const QStringList faults = screensOrderFaults(includes);
    EXPECT_TRUE(faults.isEmpty())
        << "an include against the order of the screens' folders (move what both need down "
           "to the lower folder):\n"
        << faults.join(u'\n').toStdString();
}

// `root` and every class deriving from it, directly or through others, among `declared`.
QSet<QString> derivedFrom(const QString &root, const QHash<QString, QStringList> &declared)
{
    QSet<QString> types { root };
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = declared.cbegin(); it != declared.cend(); ++it) {
            const bool derived = std::any_of(it->cbegin(), it->cend(),
                [&types](const QString &base) { return types.contains(base); });
            if (derived && !types.contains(it.key())) {
                types.insert(it.key());
                grew = true;
            }
        }
    }
    return types;
}

// The lines of `code` that build an object of one of `types` on the heap: new T, a made
// unique or shared pointer to T.
QList<int> constructions(const QString &code, const QSet<QString> &types)
{
    static const QRegularExpression made(
        u"(?:\\bnew\\s+|\\bmake_(?:unique|shared)\\s*<\\s*)(?:\\w+\\s*::\\s*)*(\\w+)"_s);
    QList<int> lines;
    QRegularExpressionMatchIterator found = made.globalMatch(code);
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        if (types.contains(match.captured(1)))
            lines.append(lineAt(code, match.capturedStart()));
    }
    return lines;
}

TEST(SourceRules, TheScannerTellsPagesAndWhereTheyAreBuilt)
{
    const QString declarations = codeOnly(u"class Page : public QWidget {\n};\n"
                                          u"class RecordPage : public Page { Q_OBJECT };\n"
                                          u"class MeterPage final : public RecordPage {};\n"
                                          u"class Form : public QObject, public toravel::Page {};\n"
                                          u"class PageBody : public QWidget {};\n"
                                          u"struct Pager;\n"
                                          u"// class Gone : public Page {};\n"_s);
    const QSet<QString> pages = derivedFrom(u"Page"_s, derivations(declarations));
    EXPECT_EQ(pages, (QSet<QString> { u"Page"_s, u"RecordPage"_s, u"MeterPage"_s, u"Form"_s }));

    expectScanned([&pages](const QString &code) { return constructions(code, pages); },
        {
            { u"auto *body = new PageBody(this);"_s, {} },
            { u"x = 1;\nauto *page = new MeterPage(context, id);"_s, { 2 } },
            { u"push(this, new toravel::Form { context });"_s, { 1 } },
            { u"auto form = std::make_unique<Form>(context);"_s, { 1 } },
            { u"MeterPage *page = qobject_cast<MeterPage *>(w);"_s, {} },
            { u"// new MeterPage(context, id)\ns = \"new Form()\";"_s, {} },
        });
}

// The route table is the one place that builds a page: a page reaches another through its
// navigation, so that every page, the entry form and the wizard included, opens by a route.
TEST(SourceRules, OnlyTheRouteTableBuildsPages)
{
    const QDir root(QStringLiteral(TORAVEL_SOURCE_DIR));
    QHash<QString, QStringList> declared;
    for (const QString &path : sources()) {
        if (!path.startsWith(u"app/ui/"_s) || !path.endsWith(u".h"_s))
            continue;
        QFile file(root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        declared.insert(derivations(codeOnly(QString::fromUtf8(file.readAll()))));
    }
    const QSet<QString> pages = derivedFrom(u"Page"_s, declared);
    ASSERT_TRUE(pages.contains(u"MeterPage"_s) && pages.contains(u"EntityForm"_s));
    const QStringList faults = faultsUnder(u"app/ui"_s, { u"app/ui/shell/routes.cpp"_s },
        [&pages](const QString &code) { return constructions(code, pages); });
    EXPECT_TRUE(faults.isEmpty())
        << "a page built outside the route table (name it by a Route and push it, or ask the "
           "navigation for it):\n"
        << faults.join(u'\n').toStdString();
}

// The lines (from 1) of `code` where a button is pressed, an action run or a dialog closed by
// a call on the object itself, as no person can: click(), animateClick() or trigger() on it,
// accept(), reject() or done(result) on a dialog, or the same member handed to a call; or
// where a dialog is answered by a script before it opens (a queue of answers), not by a
// person in it. An event's accept() is its own business.
QList<int> callsStandingForAPerson(const QString &code)
{
    static const QRegularExpression call(
        u"(?:(?:\\.|->)\\s*(?:click|animateClick|trigger)\\s*\\("
        u"|(?<![Ee]vent)(?:\\.|->)\\s*(?:accept|reject)\\s*\\(\\s*\\)"
        u"|(?:\\.|->)\\s*done\\s*\\(\\s*[^\\s)]"
        u"|&\\s*\\w+\\s*::\\s*(?:click|animateClick|trigger|accept|reject|done)\\b"
        u"|\\b(?:setNextAnswer|hasAnswers|clearAnswers)\\s*\\()"_s);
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
        { u"person::dismiss(sheet);"_s, {} },
        { u"sheet->reject();"_s, { 1 } },
        { u"dialog.accept ();"_s, { 1 } },
        { u"x = 1;\nguard->done(QDialog::Accepted);"_s, { 2 } },
        { u"connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);"_s, { 1 } },
        { u"event->accept();\nmouseEvent.accept();"_s, {} },
        { u"EXPECT_TRUE(progress.done());\nif (row->done()) {}"_s, {} },
        { u"DialogService::setNextAnswer(QDialog::Accepted);"_s, { 1 } },
        { u"x = 1;\nwaitUntil([] { return !DialogService::hasAnswers(); });"_s, { 2 } },
        { u"person::whenDialogOpens([](QDialog &d) { person::dismiss(&d); });"_s, {} },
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
    const QDir root(QStringLiteral(TORAVEL_SOURCE_DIR));
    QStringList faults;
    for (const QString &path : sources()) {
        if (!path.startsWith(u"tests/ui/"_s))
            continue;
        QFile file(root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString code = codeOnly(QString::fromUtf8(file.readAll()));
        for (const int line : callsStandingForAPerson(code))
            faults.append(path + u':' + QString::number(line));
    }
    EXPECT_TRUE(faults.isEmpty())
        << "a click, trigger, accept or reject on the object, or a dialog's answer given "
           "beforehand, in place of a person (use person::click, person::choose, person::press, "
           "person::dismiss or person::whenDialogOpens from tests/support):\n"
        << faults.join(u'\n').toStdString();
}

} // namespace
} // namespace toravel
