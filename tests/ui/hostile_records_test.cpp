// Records come from other devices unchecked: a faulty client may store any shape. Each hostile
// shape below is given to one record of every kind, written into the vault as a sync stores
// it, then every page, sheet, form and wizard step is opened over it. None may let an
// exception reach the event loop, leave a page shown only in part, say anything went wrong,
// or make a window wider than the screen; the sanitized build adds its own reports.

#include "core/data_values.h"
#include "core/documents.h"
#include "core/logging.h"
#include "support/fake_platform.h"
#include "support/left_open.h"
#include "support/person.h"
#include "support/workspace_fixture.h"
#include "ui/components/components.h"
#include "ui/components/messenger.h"
#include "ui/components/search_field.h"
#include "ui/forms/capture.h"
#include "ui/house/setup/open_setup.h"
#include "ui/records/record_sheet.h"
#include "ui/records/search_page.h"
#include "ui/shell/navigator.h"
#include "ui/shell/routes.h"

#include <QDialog>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QTest>

#include <functional>
#include <optional>

namespace toravel::test {
namespace {

using namespace Qt::StringLiterals;

using HostileSpoil = std::function<void(Json &data)>;

// Runs `change` on every value of the data, maps and lists included, deepest first.
void forEveryHostileValue(Json &value, const std::function<void(Json &)> &change)
{
    // Children are changed before their holder, so what `change` puts in place of a value is not
    // walked into again. The outermost value is passed to `change` as well.
    if (value.is_object() || value.is_array()) {
        for (Json &inner : value)
            forEveryHostileValue(inner, change);
    }
    change(value);
}

bool looksLikeHostileDate(const Json &value)
{
    // The type is tested first because get<std::string>() throws on anything but text.
    return value.is_string() && isoMoment(QString::fromStdString(value.get<std::string>()));
}

// Every date, at any depth, replaced by what `date` gives.
HostileSpoil hostileDates(std::function<Json(qsizetype)> date)
{
    // The count starts again at 0 for each record and goes up only on dates, so `date` can give a
    // record's first, second and later dates different values.
    return [date = std::move(date)](Json &data) {
        qsizetype counted = 0;
        forEveryHostileValue(data, [&](Json &value) {
            if (looksLikeHostileDate(value))
                value = date(counted++);
        });
    };
}

// Every list of the data, at the top, replaced by what `list` makes of it.
HostileSpoil hostileLists(std::function<Json(const Json &)> list)
{
    // Lists inside a map or another list are left as they are; `list` gets the old value and its
    // result takes that value's place.
    return [list = std::move(list)](Json &data) {
        for (Json &value : data) {
            if (value.is_array())
                value = list(value);
        }
    };
}

// Each level wraps the last in a list of two: depth 0 is the plain text, depth 2 gives
// [["fond",0],1].
Json hostileNesting(int depth)
{
    Json value = "fond";
    for (int level = 0; level < depth; ++level)
        value = Json::array({ value, level });
    return value;
}

// The name becomes part of the test's name, so it must be unique and hold only ASCII letters,
// digits and underscores.
struct HostileShape {
    const char *name;
    HostileSpoil spoil;
};

// The shapes a faulty client might store; the name is what a failure reports.
const std::vector<HostileShape> &hostileShapes()
{
    // Built on the first call, so it does not depend on the order in which the program's other
    // static objects are set up.
    static const std::vector<HostileShape> all {
        { "title_number", [](Json &data) { data["title"] = 42.5; } },
        { "title_map",
            [](Json &data) {
                data["title"] = Json { { "fr", "Chaudière" }, { "n", Json::array({ 1, 2 }) } };
            } },
        { "title_list",
            [](Json &data) {
                data["title"] = Json::array({ "a", 1, nullptr });
            } },
        { "title_flag", [](Json &data) { data["title"] = true; } },
        { "title_huge", [](Json &data) { data["title"] = std::string(1 << 20, 'x'); } },
        { "title_unbroken",
            [](Json &data) { data["title"] = "https://exemple.fr/" + std::string(300, 'a'); } },
        { "care_of_another_shape",
            [](Json &data) {
                // The list under "feed" mixes text, null and numbers; 1e300 fits no integer type,
                // so a reader has to check the range before converting.
                data["care"] = Json { { "water", Json { { "juin", 6 } } }, { "prune", "mars" },
                    { "feed", Json::array({ "x", 13, -4, 1e300, nullptr }) } };
            } },
        { "care_text", [](Json &data) { data["care"] = "arroser en juin"; } },
        { "deep_data",
            [](Json &data) {
                // Assigning through a key creates it when absent, so every spoiled record gets all
                // three fields, even a kind that has no use for them.
                data["notes"] = hostileNesting(56);
                data["title"] = hostileNesting(40);
                data["location"] = hostileNesting(30);
            } },
        { "dates_year_zero", hostileDates([](qsizetype i) {
             // QDate has no year 0. The dates alternate between a plain day and a 29 February with
             // a time.
             return Json(i % 2 == 0 ? "0000-01-01" : "0000-02-29T23:59:00");
         }) },
        { "dates_impossible", hostileDates([](qsizetype i) {
             // In turn a day, a month, then a day with its time that do not exist, and a year of
             // five digits; the fifth date starts again with the first text.
             static const char *const texts[]
                 = { "2024-02-30", "2025-13-01", "2025-06-31T25:61:00", "99999-01-01" };
             return Json(texts[i % 4]);
         }) },
        { "dates_at_the_ends", hostileDates([](qsizetype i) {
             // One day before the first or after the second leaves the years of four digits, which
             // tries code that counts days around a date.
             return Json(i % 2 == 0 ? "0001-01-01" : "9999-12-31");
         }) },
        { "dates_not_text", hostileDates([](qsizetype i) { return Json(20250101 + i); }) },
        { "lists_as_maps", hostileLists([](const Json &list) {
             // The list survives whole, but under the key "0" of a map.
             return Json { { "0", list } };
         }) },
        { "lists_as_text", hostileLists([](const Json &) { return Json("liste"); }) },
        { "list_elements_hostile", hostileLists([](const Json &list) {
             // The first element is repeated at the end, so its id, if it has one, occurs twice;
             // front() needs the check for an empty list. Five odd elements follow: a list of two
             // ends with eight, an empty one with five.
             Json spoiled = list;
             if (!list.empty())
                 spoiled.push_back(list.front());
             for (const Json &odd : { Json(), Json(7), Json("x"), Json::array(),
                      Json { { "id", 5 }, { "label", Json::array() }, { "date", 3 } } })
                 spoiled.push_back(odd);
             return spoiled;
         }) },
        { "numbers_huge",
            [](Json &data) {
                // Negating INT64_MIN overflows, and doubling 1.7e308 gives infinity. Flags are not
                // numbers here and stay as they are.
                forEveryHostileValue(data, [](Json &value) {
                    if (value.is_number())
                        value = value.is_number_integer() ? Json(INT64_MIN) : Json(1.7e308);
                });
            } },
        { "maps_as_text",
            [](Json &data) {
                // Only maps at the top of the data are replaced; those inside lists remain.
                for (Json &value : data) {
                    if (value.is_object())
                        value = "carte";
                }
            } },
    };
    return all;
}

// The warnings of the screens, kept while the test runs: a page shown in part logs one.
class HostileScreenWarnings {
public:
    // Qt's message handler is a plain function without an object, hence the static state. Only one
    // instance may live at a time: a second would take handle() as the previous handler, which
    // would then call itself without end.
    HostileScreenWarnings()
    {
        kept().clear();
        previous() = qInstallMessageHandler(&HostileScreenWarnings::handle);
    }
    ~HostileScreenWarnings() { qInstallMessageHandler(previous()); }

    static QStringList &kept()
    {
        static QStringList warnings;
        return warnings;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // The category is compared by its text, since equal names need not share an address, and
        // it is checked for null first.
        if (type >= QtWarningMsg && context.category
            && QLatin1StringView(context.category) == QLatin1StringView(lcUi().categoryName()))
            kept().append(text);
        // Messages are passed on as well, so the test's output still shows them.
        if (previous())
            previous()(type, context, text);
    }

    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
};

// Handed over in SetUp() and again by the import at the end: the names differ there, the bytes do
// not.
const QByteArray hostilePdf("%PDF-1.7\n% hostile");

// SetUp() adds a document, spoil() damages the vault, and then open() and show() each bring up one
// screen, check it with look() and leave it through backToRoot(), so that a failure is reported
// under the screen that caused it.
class HostileRecords : public WorkspaceTest, public ::testing::WithParamInterface<HostileShape> {
protected:
    // The moment given here is 18 days before the date on which the document of SetUp() expires.
    HostileRecords()
        : WorkspaceTest(QDateTime(QDate(2025, 6, 13), QTime(10, 0)))
    {
    }

    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // The sample has no document: one, with its file, so that an import meets it again.
        const documents::DocumentFile file { hostilePdf, u"Assurance.pdf"_s };
        Json data = documents::documentData(file);
        data["title"] = "Assurance habitation";
        data["expires"] = "2025-07-01";
        saved(u"document"_s, std::move(data));
    }

    // One record of every kind spoiled, written as the sync's merge writes what it receives.
    void spoil(const HostileSpoil &change)
    {
        // Takes the first record of each kind that is not deleted; later ones of that kind stay
        // intact beside it.
        QSet<QString> kinds;
        for (const EntityPtr &record : controller->entities()) {
            if (record->deleted() || kinds.contains(record->kind()))
                continue;
            kinds.insert(record->kind());
            // The revision is one higher, like a later write from elsewhere. Only "data" is handed
            // to the change, so id and kind stay valid and the record can still be found.
            Json form = record->toJson();
            form["revision"] = record->revision() + 1;
            change(form["data"]);
            await(controller->vault().put(u"records"_s, record->id(), form));
            spoiled.append(record->id());
        }
        // The records went into the vault behind the controller's back; it has to read them again
        // before any screen can show them.
        await(controller->refresh(true).result());
        settle();
    }

    // Lets the screens refresh and paint, then checks what they show.
    void look(const QString &where)
    {
        settle();
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            // The picture is thrown away: grabbing forces a full paint, so code that runs only
            // while painting is reached too.
            top->grab();
            // The minimum is checked besides the actual width because it tells what the content
            // demands even while the window is held narrower.
            EXPECT_LE(top->minimumSizeHint().width(), screenWidth)
                << where.toStdString() << ": " << top->metaObject()->className();
            EXPECT_LE(top->width(), screenWidth)
                << where.toStdString() << ": " << top->metaObject()->className();
        }
        EXPECT_LE(workspace->minimumSizeHint().width(), screenWidth) << where.toStdString();
        if (Messenger *messenger = Messenger::of(window.get());
            messenger && messenger->isShowing()) {
            ADD_FAILURE() << where.toStdString() << " says " << messenger->text().toStdString();
            // Hidden once reported, or the next screen would be blamed for the same message; the
            // kept warnings are cleared below for the same reason.
            messenger->hideCurrent();
        }
        if (!HostileScreenWarnings::kept().isEmpty()) {
            ADD_FAILURE() << where.toStdString() << ": "
                          << HostileScreenWarnings::kept().join(u" | "_s).toStdString();
            HostileScreenWarnings::kept().clear();
        }
    }

    void backToRoot()
    {
        // Dialogs go first, then the forms still open are asked to leave. Only after events have
        // settled is the current tab selected again and what was given up deleted, so the next
        // screen starts from the tab's root.
        toravel::test::rejectDialogsLeftOpen(window.get());
        for (EntityForm *form : openForms())
            form->requestLeave();
        settle();
        workspace->select(workspace->tab());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }

    void open(const Route &route)
    {
        workspace->push(nullptr, route);
        // A failure is reported under the class of the page now on top.
        look(QString::fromLatin1(workspace->currentNavigator()->top()->metaObject()->className()));
        backToRoot();
    }

    using Flow = std::function<QCoro::Task<>(QWidget *from, PageContext context)>;

    // Starts a flow that shows something and waits for the user, looks, then leaves it.
    void show(const QString &where, Flow flow)
    {
        QWidget *from = workspace->currentNavigator()->top();
        // The launched flow stays suspended while its dialog or form waits for the user, so look()
        // sees it open and backToRoot() ends it. The lambda holds copies because the flow goes on
        // after launch() has returned.
        components::launch(
            from, [flow, from, context = workspace->pageContext()] { return flow(from, context); });
        look(where);
        backToRoot();
    }

    QList<EntityPtr> homes() const { return controller->list(u"home"_s); }

    static constexpr int screenWidth = 1280;
    // Ids of the damaged records, filled by spoil() and gone through at the end of the test.
    QStringList spoiled;
};

TEST_P(HostileRecords, EveryScreenShowsWhatItCan)
{
    // Installed before the damage, so warnings logged during the refresh count too; the first
    // look() reports them.
    const HostileScreenWarnings warnings;
    spoil(GetParam().spoil);
    // Without this, a run that damaged nothing would pass while proving nothing.
    ASSERT_FALSE(spoiled.isEmpty());

    for (int tab = 0; tab < 4; ++tab) {
        workspace->select(tab);
        look(u"tab %1"_s.arg(tab));
    }
    workspace->select(0);
    // Spaces are opened one after another without going back between them; a single return to the
    // root follows the last.
    for (const Space &space : Space::all()) {
        workspace->openSpace(space.name);
        look(u"space "_s + space.name);
    }
    backToRoot();

    for (const EntityPtr &home : homes()) {
        const QString id = home->id();
        // Panel and plumbing come twice, the second time with a query, so that the spoiled texts
        // are also searched.
        for (const Route &route : { Route::home(id), Route::panel({ .homeId = id }),
                 Route::panel({ .homeId = id, .query = u"a"_s }), Route::plumbing(id),
                 Route::plumbing(id, u"a"_s), Route::equipment(id), Route::projects(id),
                 Route::garden(id), Route::emergency(id), Route::expenses(id) })
            open(route);
        show(u"set-up wizard"_s, [id](QWidget *from, PageContext context) -> QCoro::Task<> {
            auto opening = context.navigation->openSetup(from, { id, {}, false });
            co_await opening;
        });
        show(u"equipment step"_s, [id](QWidget *from, PageContext context) -> QCoro::Task<> {
            auto adding = context.navigation->openSetup(from, setup::equipmentOf(id));
            co_await adding;
        });
    }
    for (const Route &route : { Route::emergency(), Route::expenses({}), Route::settings(),
             Route::newNote(u"list"_s), Route::search() })
        open(route);

    // Not done through open(), which would leave the page before anything could be typed.
    workspace->push(nullptr, Route::search());
    // The person's window is the one in front again, the dialogs gone.
    window->activateWindow();
    // Typed keys reach only the active window, and the dialogs closed before may have taken that
    // place.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    settle();
    auto *search = workspace->currentNavigator()->top()->findChild<SearchField *>();
    ASSERT_TRUE(search);
    person::click(search->findChild<QLineEdit *>());
    person::type(u"a"_s);
    look(u"search"_s);
    backToRoot();

    for (const QString &id : std::as_const(spoiled)) {
        // Looked up again by id, so that what is opened is the record as the controller holds it
        // after the refresh.
        const EntityPtr record = controller->find(id);
        ASSERT_TRUE(record);
        open(Route::record(id));
        // The flow captures the record by value, so it has its own hold on it while the sheet or
        // form is open.
        show(u"sheet of "_s + record->kind(),
            [record](QWidget *from, PageContext context) -> QCoro::Task<> {
                auto showing = records::showDetails(PagePart(*from, context), record);
                co_await showing;
            });
        show(u"form of "_s + record->kind(),
            [record](QWidget *from, PageContext context) -> QCoro::Task<> {
                auto editing = context.navigation->openForm(
                    from, FormRequest { .kind = record->kind(), .entity = record });
                co_await editing;
            });
    }
    // The same file handed over again meets the spoiled document.
    show(u"document import"_s, [](QWidget *from, PageContext context) -> QCoro::Task<> {
        auto importing
            = capture::importDocument(from, context, u"Assurance (copie).pdf"_s, hostilePdf);
        co_await importing;
    });
}

// Each shape is a test of its own with its own SetUp(), so the damage of one shape is not added to
// that of another.
INSTANTIATE_TEST_SUITE_P(Shapes, HostileRecords, ::testing::ValuesIn(hostileShapes()),
    [](const ::testing::TestParamInfo<HostileShape> &info) {
        return std::string(info.param.name);
    });

} // namespace
} // namespace toravel::test
