#pragma once

#include "ui/components/page.h"
#include "ui/forms/draft_inputs.h"
#include "ui/house/setup/drafts.h"
#include "ui/house/setup/open_setup.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

QT_BEGIN_NAMESPACE
class QVBoxLayout;
class QLabel;
QT_END_NAMESPACE

namespace toravel {
class Messenger;
class OrvoController;
class PageBody;
} // namespace toravel

namespace toravel::setup {

class PanelDraft;
class PlumbingDraft;

// The position of the summary, after the last step.
inline constexpr int summaryPosition = int(steps.size());

// The French title of a step key; empty for a key that is not a step.
QString stepTitle(QStringView key);
// The position of a step key; none for a key that is not a step.
std::optional<int> stepPosition(QStringView key);

// Tells the opener what the wizard ended with, once, even when the page goes with the
// workspace (a lock) rather than by its own close.
class SetupOutcome : public QObject {
    Q_OBJECT
public:
    bool done = false;
    std::optional<QString> homeId;
    void settle(std::optional<QString> result);
Q_SIGNALS:
    void settled();
};

// The set-up wizard: a home described step by step, each step written only when the user
// leaves it by "Suivant" or "Terminer" (or "Enregistrer" when one step is shown alone). What
// is typed lives in the drafts until then.
class SetupPage : public Page {
    Q_OBJECT
public:
    SetupPage(PageContext context, SetupOpening opening, QWidget *parent = nullptr);
    ~SetupPage() override;

    void setOutcome(SetupOutcome *outcome) { _outcome = outcome; }

    int index() const { return _index; }
    bool busy() const { return _busy; }
    const QString &error() const { return _error; }
    bool only() const { return _opening.only; }
    // Closed by the user; the page is on its way out.
    bool isClosed() const { return _closed; }
    // The key of the current step; empty on the summary.
    QString stepKey() const;

    HomeDraft &home() { return *_home; }
    const QString &homeId() const { return _home->homeId(); }
    bool homeSaved() const;
    PanelDraft &panel();
    PlumbingDraft &water();
    ItemDrafts &equipmentItems() { return items(QStringLiteral("equipment")); }
    ItemDrafts &plants() { return items(QStringLiteral("garden")); }
    ItemDrafts &reminderItems() { return items(QStringLiteral("reminders")); }
    ItemDrafts &vehicleItems() { return items(QStringLiteral("vehicles")); }
    ItemDrafts &petItems() { return items(QStringLiteral("pets")); }
    // The list of an item step, made at its first use.
    ItemDrafts &items(const QString &step);
    bool allIdeas = false; // "Plus d’idées" was tapped

    // Records of the step's kind: in the home, or in the household for vehicles and pets.
    int filled(const QString &key) const;
    const OrvoController &reader() const { return controller(); }
    QDate day() const { return today().date(); }

    // The user's moves; each runs on its own, at most one at a time.
    void goTo(int position);
    void advance(bool skip = false);
    void saveOnly();
    // The close button and the back action.
    void requestClose();

    // Draws the page again from the drafts (after a change of a list).
    void redraw();
    // The update handed to the inputs of the step bodies: a change redraws, a keystroke only
    // brings the controls and counts in line.
    DraftUpdate update();
    // Runs again after each keystroke, until the next redraw.
    void onKeystroke(std::function<void()> refresh);

protected:
    void refresh() override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> goingTo(int position);
    QCoro::Task<> advancing(bool skip);
    QCoro::Task<> savingOnly();
    QCoro::Task<> closing();
    QCoro::Task<> closingWindow();
    QCoro::Task<bool> mayLeave();
    QCoro::Task<> saveStep(const QString &key);
    // Records the step's status on the home (done or skipped).
    QCoro::Task<> markedStep(const QString &key, const QString &status) const;
    void refuseRemoved(const QString &key) const;
    QString signatureOf(const QString &key) const;
    bool unsaved() const;
    bool typed() const;
    // Typed lines that no save has written yet, in any step.
    bool typedNotWritten() const;
    void close(std::optional<QString> result);
    void failed(std::exception_ptr failure);

    QWidget *header();
    QWidget *stepBody();
    QWidget *bottomBar();

    SetupOpening _opening;
    std::unique_ptr<HomeDraft> _home;
    std::unique_ptr<PanelDraft> _panel;
    std::unique_ptr<PlumbingDraft> _water;
    std::map<QString, std::unique_ptr<ItemDrafts>> _items;
    int _index = 0;
    bool _busy = false;
    bool _closed = false;
    bool _windowWatched = false;
    bool _windowLeft = false; // the user agreed to close the window
    QString _error;
    QMap<QString, QString> _entered;
    QPointer<SetupOutcome> _outcome;
    QPointer<Messenger> _messenger; // the window's, told when the page goes with lines typed

    QVBoxLayout *_layout = nullptr;
    QPointer<QWidget> _header;
    PageBody *_body = nullptr;
    QPointer<QWidget> _content;
    QPointer<QWidget> _bottom;
    std::vector<std::function<void()>> _keystrokes;
};

} // namespace toravel::setup
