/*
 * Keeps the program's stack of pages, dialogs and sheets and announces its changes through signals
 * that the view mirrors. push() and openOverlay() go through add(), which gives the entry its id
 * and promise; pop(), dismiss() and closeEntry() end in removeAt(), which takes the entry out,
 * signals, and then completes the promise that closed() handed out as a future. The bottom entry
 * is a page that neither pop() nor closeEntry() removes; only resetTo() replaces it. Ids count
 * upwards and are not reused, so a late call with an old id finds nothing.
 */
#include "core/router/app_router.h"

#include "core/common/service_locator.h"
#include "core/router/app_dialog.h"
#include "core/services/logging/logger.h"
#include "core/widgets/kit_navigation.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QJSValue>
#include <QPromise>
#include <QtQml/qqml.h>

namespace {
QString kindName(StackEntryKind kind)
{
    switch (kind) {
    case StackEntryKind::page: return QStringLiteral("page");
    case StackEntryKind::dialog: return QStringLiteral("dialog");
    case StackEntryKind::bottomSheet: return QStringLiteral("sheet");
    }
    return {};
}

QString presentationName(RoutePresentation p)
{
    switch (p) {
    case RoutePresentation::page: return QStringLiteral("page");
    case RoutePresentation::slideLeftToRight: return QStringLiteral("slideLeftToRight");
    case RoutePresentation::fullScreenDialog: return QStringLiteral("fullScreenDialog");
    }
    return {};
}

QFuture<QVariant> readyFuture(const QVariant& value = {}) { return QtFuture::makeReadyFuture(value); }
} // namespace

QVariantMap StackEntry::toVariantMap() const
{
    // The action functions stay in the router: the view gets only their number and calls
    // runAction() with an index. For overlays the route name is empty.
    return {{"id", id},
            {"kind", kindName(kind)},
            {"routeName", route ? route->name() : QString()},
            {"presentation", presentationName(presentation)},
            {"url", url},
            {"properties", properties},
            {"dismissible", dismissible},
            {"actionCount", int(actions.size())}};
}

AppRouter::AppRouter(QObject* parent) : QObject(parent)
{
    // Nothing can be connected to the signals yet, so a view learns of this first page through
    // snapshot().
    add(makePage(routes::Home()));
}

AppRouter::~AppRouter()
{
    // Whoever waits for a page or dialog goes on as if it had been closed.
    for (StackEntry& e : m_entries) {
        // The result must come before finish(), since a finished promise takes no more results.
        e.done->addResult(QVariant());
        e.done->finish();
        delete e.owner.data();
    }
}

AppRouter* AppRouter::create(QQmlEngine*, QJSEngine*)
{
    try {
        AppRouter* router = sl().get<AppRouter>().get();
        // Without this the QML engine could take ownership of the router and delete it, although
        // the registry still holds it.
        QJSEngine::setObjectOwnership(router, QJSEngine::CppOwnership);
        // Wherever the router's stack is shown, the kit's back buttons take its way back.
        followKitBackButtons();
        return router;
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Navigation error"), QString::fromUtf8(e.what()));
        return nullptr;
    }
}

StackEntry AppRouter::makePage(const PageRoute& route)
{
    const RouteDefinition* def = RouteTable::byName(route.name());
    if (!def)
        throw RouteError("Unknown route " + route.name().toStdString());
    StackEntry e;
    e.kind = StackEntryKind::page;
    e.route = route;
    e.presentation = def->presentation;
    // Held by a unique_ptr while pageFor() runs, so that an exception there frees it. The entry's
    // QPointer does not own it; removeAt(), resetTo() or the destructor deletes it.
    auto owner = std::make_unique<QObject>();
    PageSource source = RouteTable::pageFor(route, owner.get());
    e.owner = owner.release();
    e.url = source.url;
    e.properties = source.properties;
    return e;
}

int AppRouter::add(StackEntry entry)
{
    // Id and promise are set before entryAdded is emitted, so a slot can already call closed()
    // with the id it receives.
    entry.id = m_nextId++;
    entry.done = std::make_shared<QPromise<QVariant>>();
    entry.done->start();
    m_entries.push_back(std::move(entry));
    emit entryAdded(m_entries.back().toVariantMap());
    emit depthChanged();
    return m_entries.back().id;
}

QFuture<QVariant> AppRouter::push(const PageRoute& route)
{
    // makePage() throws before add() runs, so a route that fails leaves the stack unchanged.
    const int id = add(makePage(route));
    return closed(id);
}

QFuture<QVariant> AppRouter::pushPath(const QString& path) { return push(RouteTable::routeForPath(path)); }

void AppRouter::resetTo(const QList<PageRoute>& routes)
{
    if (routes.isEmpty())
        throw RouteError("The stack cannot be empty");
    // All new pages are built before the stack is touched: if one route throws, the current stack
    // stays as it was.
    std::vector<StackEntry> fresh;
    for (const PageRoute& r : routes)
        fresh.push_back(makePage(r));
    // The old entries are set aside and completed only after the new stack has been announced, so
    // code that continues on their futures finds the new stack in place.
    std::vector<StackEntry> old = std::move(m_entries);
    m_entries.clear();
    for (StackEntry& e : fresh) {
        e.id = m_nextId++;
        e.done = std::make_shared<QPromise<QVariant>>();
        e.done->start();
        m_entries.push_back(std::move(e));
    }
    emit stackReset();
    emit depthChanged();
    for (StackEntry& e : old) {
        e.done->addResult(QVariant());
        e.done->finish();
        if (e.owner)
            e.owner->deleteLater();
    }
}

int AppRouter::openOverlay(StackEntry entry)
{
    // Without a route, topRouteName() passes over the overlay and reports the page beneath. The
    // caller has to set the kind.
    entry.route.reset();
    entry.presentation = RoutePresentation::page;
    return add(std::move(entry));
}

QFuture<QVariant> AppRouter::closed(int id) const
{
    if (const StackEntry* e = entry(id))
        return e->done->future();
    return readyFuture();
}

// The pointer leads into the vector and is valid only until an entry is added or removed.
const StackEntry* AppRouter::entry(int id) const
{
    for (const StackEntry& e : m_entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

QString AppRouter::topRouteName() const
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->route)
            return it->route->name();
    return {};
}

bool AppRouter::navigate(const QString& path)
{
    try {
        pushPath(path);
        return true;
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Navigation error"), QString::fromUtf8(e.what()));
        return false;
    }
}

bool AppRouter::pop(const QVariant& result)
{
    if (!canPop())
        return false;
    removeAt(m_entries.size() - 1, result);
    return true;
}

bool AppRouter::requestBack()
{
    if (m_entries.empty())
        return false;
    const StackEntry& top = m_entries.back();
    if (top.kind != StackEntryKind::page)
        return dismiss(top.id);
    // Copied because the guard below runs page code that may change the stack, which would leave
    // `top` dangling.
    const int id = top.id;
    if (QObject* view = top.view.data()) {
        // Without an attached view or an engine there is no guard to ask, and the page is simply
        // popped.
        QJSEngine* engine = qjsEngine(view);
        if (engine) {
            QJSValue page = engine->toScriptValue(view);
            QJSValue guard = page.property(QStringLiteral("handleBack"));
            if (guard.isCallable()) {
                const QJSValue handled = guard.callWithInstance(page);
                // A guard that fails keeps its page: it is never passed by a plain pop.
                if (handled.isError()) {
                    appLogger().error(QStringLiteral("Navigation error"), handled.toString());
                    return false;
                }
                if (handled.toBool())
                    return true;
            }
        }
    }
    // The guard may have closed its page itself before declining.
    if (m_entries.empty() || m_entries.back().id != id)
        return true;
    return pop();
}

void AppRouter::attachView(int id, QObject* view)
{
    for (StackEntry& e : m_entries)
        if (e.id == id)
            e.view = view;
}

void AppRouter::followKitBackButtons()
{
    // A connection converts to true while it is connected, so a repeated call returns here instead
    // of making each back button count twice.
    static QMetaObject::Connection connection;
    if (connection)
        return;
    // The router is looked up at each request rather than captured, so the connection does not
    // depend on the lifetime of one router.
    connection = QObject::connect(KitNavigation::instance(), &KitNavigation::popRequested, qApp, [] {
        if (sl().isRegistered<AppRouter>())
            sl().get<AppRouter>()->requestBack();
    });
}

bool AppRouter::closeEntry(int id, const QVariant& result)
{
    size_t index = 0;
    while (index < m_entries.size() && m_entries[index].id != id)
        ++index;
    if (index >= m_entries.size())
        return false;
    // With Home, page A and dialog D on the stack, closing A finds no page above it, removes D,
    // then A. With Home, A and page B, closing A returns false and changes nothing. An overlay
    // skips these checks and can be closed beneath other entries.
    if (m_entries[index].kind == StackEntryKind::page) {
        if (index == 0)
            return false;
        for (size_t i = index + 1; i < m_entries.size(); ++i)
            if (m_entries[i].kind == StackEntryKind::page)
                return false;
        // Removing from the top down keeps `index` valid. These overlays complete with an empty
        // value; `result` goes to the page alone.
        while (m_entries.size() > index + 1)
            removeAt(m_entries.size() - 1, QVariant());
    }
    removeAt(index, result);
    return true;
}

bool AppRouter::dismiss(int id)
{
    const StackEntry* e = entry(id);
    if (!e || e->kind == StackEntryKind::page || !e->dismissible)
        return false;
    return closeEntry(id);
}

void AppRouter::runAction(int id, int index)
{
    // An unknown id or an index out of range is ignored, so a late click from a view that is still
    // closing has no effect.
    const StackEntry* e = entry(id);
    if (!e || index < 0 || size_t(index) >= e->actions.size())
        return;
    // A copy: the action may close the entry it belongs to.
    const auto action = e->actions[size_t(index)];
    if (action)
        action(id);
}

QVariantList AppRouter::snapshot() const
{
    QVariantList list;
    for (const StackEntry& e : m_entries)
        list << e.toVariantMap();
    return list;
}

void AppRouter::removeAt(size_t index, const QVariant& result)
{
    // Moved into a local, so the entry lives on while slots and waiting code run. The promise
    // completes last: whoever continues on it sees a stack without this entry. `index` must be in
    // range.
    StackEntry e = std::move(m_entries[index]);
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(index));
    emit entryRemoved(e.toVariantMap());
    emit depthChanged();
    e.done->addResult(result);
    e.done->finish();
    // The view may still be tearing the page down.
    if (e.owner)
        e.owner->deleteLater();
}

QFuture<QVariant> safePush(const PageRoute& route)
{
    // The try block covers the registry lookup as well as the push, so the caller gets a future in
    // both cases.
    try {
        return sl().get<AppRouter>()->push(route);
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Navigation error"), QString::fromUtf8(e.what()));
        return QtFuture::makeReadyFuture(QVariant());
    }
}
