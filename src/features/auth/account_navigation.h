#pragma once

#include "core/router/app_dialog.h"
#include "core/router/page_route.h"

#include <QFuture>
#include <QString>
#include <QVariant>

// Moves of the account pages on the registry's router, and the content of their dialogs.
namespace AccountNavigation {

// Opens the route on top; completes with the page's result when it closes.
QFuture<QVariant> push(const PageRoute& route);
// Closes the top page with a result.
void pop(const QVariant& result = {});
// Closes everything above the first page.
void popToRoot();
// Closes entries until the named route is on top (or only the first page is left).
void popUntil(const QString& routeName);
// A heading with one or two texts under it, for AppDialog::customDialog.
DialogContent dialogContent(const QString& heading, const QString& message, const QString& message2 = {});

} // namespace AccountNavigation
