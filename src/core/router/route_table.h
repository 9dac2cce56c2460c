#pragma once

#include "core/router/page_route.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <stdexcept>

// How a page comes onto the screen and leaves it.
enum class RoutePresentation {
    page,             // the toolkit's default page transition
    slideLeftToRight, // slides in from the left edge over 320 ms, ease in-out; backwards on close
    fullScreenDialog, // the toolkit's full-screen dialog presentation
};

class RouteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What QML needs to build a page: its component and initial properties.
struct PageSource {
    QUrl url;
    QVariantMap properties;
};

// One row of the route table.
struct RouteDefinition {
    QString path;
    QString name;
    RoutePresentation presentation = RoutePresentation::page;
    // Whether the route takes an arguments record.
    bool takesArgs = false;
    // The record a route gets when opened by path; none for routes whose record has
    // required fields (opening those by path is the missing-argument error).
    std::function<std::optional<RouteArgs>()> defaultArgs;
    // The page's initial properties from the route's record; `owner` parents any object
    // the page needs (callbacks) and lives as long as the page.
    std::function<QVariantMap(const RouteArgs&, QObject* owner)> pageProperties;
    // The page's component; until a page is built, a placeholder that names the route.
    QUrl page;
};

namespace RouteTable {

inline constexpr int kSlideDurationMs = 320;

// The page shown for routes whose own page is not built yet.
QUrl placeholderPage();

// Every route, in table order.
const QList<RouteDefinition>& all();
// The row of a path or a route name, or nullptr.
const RouteDefinition* byPath(const QString& path);
const RouteDefinition* byName(const QString& name);

// The route object for a path (with its default record). Throws RouteError for an unknown
// path and for a route whose record cannot be made without arguments.
PageRoute routeForPath(const QString& path);

// The page of a route object. Throws RouteError when the route is unknown or lacks its record.
PageSource pageFor(const PageRoute& route, QObject* owner);

} // namespace RouteTable
