#include "support/fake_platform.h"

#include "support/async.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace toravel::test {
namespace {

TEST(FakeSecureStore, FailsTheScriptedCallsThenWorksAgain)
{
    FakeSecureStore store;
    // Puts the item in place directly, which does not count as a call.
    store.items().insert(QStringLiteral("a"), QStringLiteral("clé"));
    // The two failures are used up by the next calls whatever their kind, here a read and a
    // remove.
    store.failNext(FakeSecureStore::Failure::Unavailable, 2);

    EXPECT_THROW(await(store.read(QStringLiteral("a"))), SecureStoreUnavailable);
    EXPECT_THROW(await(store.remove(QStringLiteral("a"))), SecureStoreUnavailable);
    EXPECT_EQ(await(store.read(QStringLiteral("a"))), QStringLiteral("clé"))
        << "a failed remove keeps the item";

    store.failNext(FakeSecureStore::Failure::Denied);
    EXPECT_THROW(await(store.write(QStringLiteral("b"), QStringLiteral("x"))), SecureStoreDenied);
    EXPECT_FALSE(store.items().contains(QStringLiteral("b")));
    // Failed calls count too: two unavailable, one successful read and one denied write.
    EXPECT_EQ(store.calls(), 4);
}

TEST(FakeFilePicker, HandsOutOnceAndKeepsTheLimit)
{
    FakeFilePicker picker;
    // The size given is 0 while the content has 10 bytes; the fake must report the real length.
    picker.setNextFile(PickedFile { QStringLiteral("grand.pdf"), 0, QByteArray(10, 'x') });

    // Ten bytes exceed the limit of 4, so the file comes back with its size but no content, which
    // differs from the nullopt of a picker with nothing to give.
    const auto big = await(picker.pickFile({ QStringLiteral("pdf") }, 4));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size, 10);
    EXPECT_TRUE(big->bytes.isEmpty());
    EXPECT_EQ(await(picker.pickFile({ QStringLiteral("pdf") }, 4)), std::nullopt) << "used once";
    // The limit is recorded even for the call that found no file.
    EXPECT_EQ(picker.pickedLimits(), (QList<qint64> { 4, 4 }));
}

TEST(FakeNotifier, SchedulesLikeTheDesktopAndAnswersForTheUser)
{
    FakeNotifier notifier;
    const QDateTime now(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);
    notifier.setNow(now);

    await(notifier.schedule({ 7, now.addSecs(60), QStringLiteral("Arroser"), {},
        QStringLiteral("reminder"), QStringLiteral("p7") }));
    // Reuses id 7, so it replaces the first notification instead of adding another; pending then
    // lists 7 once.
    await(notifier.schedule(
        { 7, now.addSecs(120), QStringLiteral("Arroser encore"), {}, {}, QStringLiteral("p7") }));
    await(notifier.schedule(
        { 8, now.addSecs(60), QStringLiteral("Vidange"), {}, {}, QStringLiteral("p8") }));
    // A moment equal to the current time is already too late; it has to lie after it.
    EXPECT_THROW(
        await(notifier.schedule({ 9, now, QStringLiteral("Trop tard"), {}, {}, {} })), StateError);

    EXPECT_EQ(await(notifier.pending()), (QList<qint32> { 7, 8 }));
    EXPECT_EQ(notifier.scheduled().first().title, QStringLiteral("Arroser encore"));
    await(notifier.cancel(7));
    // Cancelling an unknown id is no error, and it is recorded like any other.
    await(notifier.cancel(42));
    EXPECT_EQ(await(notifier.pending()), QList<qint32> { 8 });
    EXPECT_EQ(notifier.cancelled(), (QList<qint32> { 7, 42 }));

    QSignalSpy responses(&notifier, &Notifier::responded);
    notifier.respond(QStringLiteral("p8"), QStringLiteral("done"));
    ASSERT_EQ(responses.size(), 1);
    const auto response = responses.first().first().value<NotificationResponse>();
    EXPECT_EQ(response.payload, QStringLiteral("p8"));
    EXPECT_EQ(response.action, QStringLiteral("done"));
}

TEST(FakeNotifier, RefusesHoldsAndFailsAsScripted)
{
    FakeNotifier notifier;
    // This notifier was given no fixed time, so a full day ahead keeps the moment in the future
    // however slowly the test runs.
    const QDateTime later = QDateTime::currentDateTimeUtc().addDays(1);
    notifier.refuse(3);
    EXPECT_THROW(await(notifier.schedule({ 3, later, {}, {}, {}, {} })), StateError);

    notifier.hold();
    bool done = false;
    // The pointers and the date are parameters because a coroutine keeps its parameters in its own
    // frame, whereas a lambda's captures live in the lambda object.
    const auto scheduling
        = [](FakeNotifier *fake, QDateTime moment, bool *finished) -> QCoro::Task<void> {
        QCoro::Task<void> scheduling = fake->schedule({ 4, moment, {}, {}, {}, {} });
        co_await std::move(scheduling);
        *finished = true;
    };
    // A QCoro task starts at once and runs to its first suspension, so the schedule call has
    // already been made when done is checked. Both notifier and done must outlive the task.
    QCoro::Task<void> held = scheduling(&notifier, later, &done);
    EXPECT_FALSE(done);
    EXPECT_TRUE(notifier.scheduled().isEmpty()) << "nothing happens while held";
    notifier.release();
    // Waits for the coroutine to finish after the release, so that done can be checked without a
    // race.
    await(std::move(held));
    EXPECT_TRUE(done);
    EXPECT_EQ(await(notifier.pending()), QList<qint32> { 4 });

    notifier.setAllowFailure(QStringLiteral("Pas de réponse."));
    EXPECT_THROW(await(notifier.allow()), StateError);
    // The attempt is counted although it threw.
    EXPECT_EQ(notifier.allowCalls(), 1);
}

TEST(FakeLocalAuthAndUrlOpener, AnswerAsScripted)
{
    FakeLocalAuth auth;
    auth.setSupported(false);
    auth.setOutcome(AuthOutcome::LockedOut);
    EXPECT_FALSE(await(auth.supported()));
    EXPECT_EQ(await(auth.authenticate(QStringLiteral("raison"))), AuthOutcome::LockedOut);
    // Takes precedence over the outcome set above, so the next call throws instead of answering
    // LockedOut.
    auth.failWith(std::make_exception_ptr(StateError(QStringLiteral("autre"))));
    EXPECT_THROW(await(auth.authenticate(QStringLiteral("encore"))), StateError);
    EXPECT_EQ(auth.reasons(), (QStringList { QStringLiteral("raison"), QStringLiteral("encore") }));

    FakeUrlOpener opener;
    // The answer applies to the tel scheme only; https has none set and opens successfully.
    opener.setAnswer(QStringLiteral("tel"), false);
    EXPECT_FALSE(await(opener.open(QUrl(QStringLiteral("tel:+33612345678")))));
    EXPECT_TRUE(await(opener.open(QUrl(QStringLiteral("https://toravel.example")))));
    // Requests are recorded whatever the answer, so the refused one is included.
    EXPECT_EQ(opener.requested().size(), 2);
}

} // namespace
} // namespace toravel::test
