#pragma once

#include "core/router/page_route.h"
#include "core/router/route_table.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

template <class T> class QPromise;

// What an entry of the stack is. Dialogs and bottom sheets live on the same stack as pages,
// so a pop always closes the top-most thing and a dialog's button closes exactly its dialog.
enum class StackEntryKind { page, dialog, bottomSheet };

// One entry of the router's stack as the view builds it.
struct StackEntry {
    int id = 0;
    StackEntryKind kind = StackEntryKind::page;
    std::optional<PageRoute> route;                         // pages only
    RoutePresentation presentation = RoutePresentation::page;
    QUrl url;                                               // the component the view builds
    QVariantMap properties;                                 // its initial properties
    bool dismissible = false;                               // a tap outside closes it (overlays)
    std::vector<std::function<void(int entryId)>> actions;  // the buttons of a dialog, in order
    QPointer<QObject> owner;                                // owns objects handed to the view
    QPointer<QObject> view;                                 // the page's root item, once built
    std::shared_ptr<QPromise<QVariant>> done;               // completes when the entry is closed

    QVariantMap toVariantMap() const;
};

// The one root stack router of the program. It owns the stack; the view (RouteStack.qml)
// mirrors it from the signals. The initial route is "/" (Home).
class AppRouter : public QObject {
    Q_OBJECT
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(QString topRouteName READ topRouteName NOTIFY depthChanged)
public:
    explicit AppRouter(QObject* parent = nullptr);
    ~AppRouter() override;

    // The registry's router, as the QML singleton "AppRouter" of the module Halvix.
    static AppRouter* create(QQmlEngine*, QJSEngine*);

    // Opens the route's page on top; the future completes with the page's result when the
    // page is closed. Throws RouteError when the route lacks its record.
    QFuture<QVariant> push(const PageRoute& route);
    // Opens a route by path with its default record. Throws RouteError for an unknown path
    // and for a route that cannot be opened without arguments.
    QFuture<QVariant> pushPath(const QString& path);
    // Replaces the whole stack (the start from a deep link). Throws RouteError.
    void resetTo(const QList<PageRoute>& routes);

    // Puts a dialog or bottom sheet on top; returns its entry id.
    int openOverlay(StackEntry entry);
    // Completes when the entry is closed (at once, with no value, for an unknown id).
    QFuture<QVariant> closed(int id) const;

    const std::vector<StackEntry>& entries() const { return m_entries; }
    const StackEntry* entry(int id) const;
    int depth() const { return int(m_entries.size()); }
    QString topRouteName() const;
    bool canPop() const { return m_entries.size() > 1; }

    // Opens a route by path from the view; a failure is logged as "Navigation error".
    Q_INVOKABLE bool navigate(const QString& path);
    // Closes the top entry when there is one to close (the first page stays).
    Q_INVOKABLE bool pop(const QVariant& result = {});
    // The user's way back (Escape, an app bar's back button, any other back gesture): the top
    // dialog or sheet closes only when it is dismissible, as a tap outside would close it; a
    // page whose root item declares `function handleBack(): bool` decides itself (true: it
    // handled the request, nothing is popped); any other page is popped. True when something
    // was closed or handled.
    Q_INVOKABLE bool requestBack();
    // The view tells which item it built for a page entry, so that back requests reach it.
    Q_INVOKABLE void attachView(int id, QObject* view);
    // Sends the kit's back buttons (KitNavigation) to the registry's router, once per process.
    static void followKitBackButtons();
    // Closes exactly this entry; a page only when no other page lies above it (the dialogs
    // above it close first). False when there is no such entry or it cannot close.
    Q_INVOKABLE bool closeEntry(int id, const QVariant& result = {});
    // A tap outside an overlay: closes it when it is dismissible.
    Q_INVOKABLE bool dismiss(int id);
    // Runs button `index` of a dialog entry; nothing once the dialog is closed.
    Q_INVOKABLE void runAction(int id, int index);
    // The stack for the view, bottom first.
    Q_INVOKABLE QVariantList snapshot() const;

signals:
    void entryAdded(const QVariantMap& entry);
    void entryRemoved(const QVariantMap& entry);
    void stackReset();
    void depthChanged();

private:
    StackEntry makePage(const PageRoute& route);
    int add(StackEntry entry);
    void removeAt(size_t index, const QVariant& result);

    std::vector<StackEntry> m_entries;
    int m_nextId = 1;
};

// The registry's router as the QML singleton "AppRouter". A wrapper, because the router can be
// built without arguments and QML would otherwise build a second router of its own.
struct AppRouterQmlSingleton {
    Q_GADGET
    QML_FOREIGN(AppRouter)
    QML_NAMED_ELEMENT(AppRouter)
    QML_SINGLETON

public:
    static AppRouter* create(QQmlEngine* engine, QJSEngine* js) { return AppRouter::create(engine, js); }
};

// Pushes the route on the registry's router and completes when its page is closed. An error
// while pushing is logged as "Navigation error" and the future completes at once.
QFuture<QVariant> safePush(const PageRoute& route);
