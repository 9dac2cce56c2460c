#pragma once

#include <QFuture>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

class AppRouter;

// A button of a custom dialog: its label, what it does (it gets the dialog's entry id so
// that it can close exactly its own dialog) and its look.
struct DialogAction {
    // `link`: the link colour of text buttons; `muted`: the disabled-text colour, for the
    // answer a dialog does not lead towards; `secondary`: the secondary text colour, for a
    // quiet way out ("not now", "ok").
    enum class Style { link, muted, secondary };

    QString text;
    std::function<void(int entryId)> onPressed;
    Style style = Style::link;
};

// Caller-built content of a dialog or sheet: a component (a QQmlComponent or a URL) and its
// initial properties.
struct DialogContent {
    QVariant component;
    QVariantMap properties;
};

// The modal surfaces every screen shares. Each is an entry of the router's stack above the
// current page; each function returns at once with the entry's id (the router's closed(id)
// completes when it closes). None can be dismissed by a tap outside, except the bottom sheet.
namespace AppDialog {

inline constexpr double kDefaultSheetHeightRatio = 0.75;

QUrl alertDialogPage();
QUrl customDialogPage();
QUrl bottomSheetPage();

// A titled message with one "ok" button that closes the dialog.
int errorDialog(AppRouter& router, const QString& title, const QString& content);
// The same dialog whose one button is labelled `action` (default: "ok") and runs `onPressed`
// (default: close this dialog; never the page beneath).
int dialog(AppRouter& router, const QString& title, const QString& content, const std::optional<QString>& action = {},
           std::function<void(int entryId)> onPressed = {});
// The caller's content above the caller's buttons (in order, at the end of the row). The
// buttons decide what closes the dialog.
int customDialog(AppRouter& router, const DialogContent& content, const QList<DialogAction>& actions);
// A titled sheet from the bottom, at most `maxHeightRatio` of the window's height, that can
// be dragged down to 0.85 of that. A tap outside closes it; so does the content, when a
// choice is made.
int showAppBottomSheet(AppRouter& router, const QString& title, const DialogContent& content,
                       double maxHeightRatio = kDefaultSheetHeightRatio);

} // namespace AppDialog

// The same functions for QML, as the singleton "AppDialog" of the module Halvix; callbacks
// are JavaScript functions, called with the entry id.
class AppDialogQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppDialog)
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE int errorDialog(const QString& title, const QString& content);
    Q_INVOKABLE int dialog(const QString& title, const QString& content, const QJSValue& action = QJSValue(),
                           const QJSValue& onPressed = QJSValue());
    // `actions`: a list of {text, onPressed, style}; style "muted" or (default) "link".
    Q_INVOKABLE int customDialog(const QVariant& content, const QJSValue& actions,
                                 const QVariantMap& contentProperties = {});
    Q_INVOKABLE int showAppBottomSheet(const QString& title, const QVariant& content,
                                       double maxHeightRatio = AppDialog::kDefaultSheetHeightRatio,
                                       const QVariantMap& contentProperties = {});
};
