#include "support/async.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace toravel::test {

namespace {

// Counts the events delivered to any object of the main thread, whatever the event
// dispatcher says about its own turns.
class Deliveries : public QObject {
public:
    Deliveries() { QCoreApplication::instance()->installEventFilter(this); }
    ~Deliveries() override { QCoreApplication::instance()->removeEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        ++count;
        return false;
    }
};

} // namespace

void settle()
{
    Deliveries deliveries;
    // A turn delivers what was posted before it; what it posts waits for the next one.
    for (int turn = 0; turn < 1000; ++turn) {
        const int before = deliveries.count;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (deliveries.count == before)
            return;
    }
    // Something posts new work at every turn: the program never rests, which costs a user
    // a busy processor core as long as it lasts.
    ADD_FAILURE() << "the event loop found work to do at each of 1000 turns";
}

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // Ends each sleep below soon: a condition may change without any event here (a flag
    // another thread sets). Stopped while settling, which would take it for work to do.
    QTimer wake;
    wake.setSingleShot(true);
    while (!condition()) {
        settle();
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        wake.start(10);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        wake.stop();
    }
    return true;
}

} // namespace toravel::test
