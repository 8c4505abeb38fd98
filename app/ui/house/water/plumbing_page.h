#pragma once

#include "core/controller/record_source.h"
#include "ui/components/page.h"
#include "ui/house/water/plumbing_search.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

namespace toravel {

class AppBar;
class ExtendedFab;
class ManifoldDiagram;
class PinnedPage;
class SearchField;

// The water side of one home: where to cut the water first, the water meters, the manifolds
// drawn outlet by outlet, every other point grouped by type, and the plans and photos. A search
// by room, fixture or appliance outlines what matches and scrolls the first match into sight.
// It writes nothing itself: the forms and the manifold dialogs do.
class PlumbingPage : public Page {
    Q_OBJECT
public:
    struct Opening {
        QString homeId;
        QString query; // the search typed where the page was opened from
        std::optional<QString> revealId; // a point or manifold to show
    };
    // The page for a home, or for a plumbing record of one (revealed); none for anything else.
    static std::optional<Opening> openingFor(
        const RecordSource &source, const QString &id, const QString &query = {});
    // How long a reveal scrolls; tests make it instant.
    static inline int scrollMilliseconds = 300;

    PlumbingPage(PageContext context, Opening opening, QWidget *parent = nullptr);

    SearchField *search() const { return _search; }
    QLabel *countLine() const { return _count; }
    ExtendedFab *fab() const { return _fab; }
    // The card or row shown for a record; null when it is not built.
    QWidget *viewOf(const QString &id) const;
    // What the last reveal scrolled to; none before any.
    const std::optional<plumbing::Target> &revealed() const { return _revealed; }
    int reveals() const { return _reveals; }

protected:
    void refresh() override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void revealFirst();
    void reveal();
    void add(const QString &type);
    void chooseAddition();
    void newManifold();
    void details(const EntityPtr &record);
    QWidget *keyPoint(const EntityPtr &record, const QString &label, bool outlined);
    QWidget *pointRow(const EntityPtr &point, bool outlined);

    Opening _opening;
    AppBar *_bar;
    PinnedPage *_pinned;
    SearchField *_search;
    QLabel *_count;
    ExtendedFab *_fab;
    QPointer<QWidget> _content;
    QHash<QString, QPointer<QWidget>> _keys;
    QHash<QString, QPointer<ManifoldDiagram>> _diagrams;
    bool _revealPending = false;
    bool _revealWhenShown = false; // asked before the page had its place on screen
    std::optional<plumbing::Target> _revealed;
    int _reveals = 0;
};

} // namespace toravel
