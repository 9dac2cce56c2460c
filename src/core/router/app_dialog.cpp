/*
 * Builds stack entries for the shared dialogs and the bottom sheet and hands them to
 * AppRouter::openOverlay, which assigns the id that is returned. What a button does stays in C++
 * as a list of functions; the view gets texts and properties, and the router runs a function by
 * its index, so labels and functions must keep the same order. The AppDialogQml methods look up
 * the registry's router, turn JavaScript values into the C++ types and call the functions of the
 * AppDialog namespace.
 */
#include "core/router/app_dialog.h"

#include "core/common/service_locator.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/router/app_router.h"
#include "core/services/logging/logger.h"


namespace {
QUrl dialogsDir(const char* file)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Halvix/core/router/dialogs/") + QLatin1String(file));
}

// The id is a parameter because the entry has none until the router adds it. The router is held by
// a QPointer, so a callback that outlives it does nothing.
std::function<void(int)> closeIt(AppRouter& router)
{
    QPointer<AppRouter> r(&router);
    return [r](int id) {
        if (r)
            r->closeEntry(id);
    };
}

// Leaves `id` and `done` unset: the router fills them in when it adds the entry.
StackEntry overlay(StackEntryKind kind, const QUrl& url, QVariantMap properties, bool dismissible)
{
    StackEntry e;
    e.kind = kind;
    e.url = url;
    e.properties = std::move(properties);
    e.dismissible = dismissible;
    return e;
}

// A component object goes to the view as it is; a URL as text.
QVariantMap contentOf(const DialogContent& content)
{
    QVariantMap map{{"contentProperties", content.properties}};
    // The stored type decides which key the view finds: "contentUrl" for a URL or string,
    // "contentComponent" for any other valid value. An invalid variant sets neither.
    const int type = content.component.typeId();
    if (type == QMetaType::QUrl || type == QMetaType::QString)
        map.insert("contentUrl", content.component.toString());
    else if (content.component.isValid())
        map.insert("contentComponent", content.component);
    return map;
}

// A value that is not a function gives an empty std::function. For dialog() that selects the
// default action, closing the dialog; for a custom dialog the button does nothing.
std::function<void(int)> jsCallback(const QJSValue& fn)
{
    if (!fn.isCallable())
        return {};
    return [fn](int id) mutable { fn.call({QJSValue(id)}); };
}

// The QML side reaches the registry's router; without one nothing opens.
AppRouter* registryRouter()
{
    // The exception ends here, so none reaches QML. The invokable methods then return 0, which is
    // no entry's id because the router counts from 1.
    try {
        return sl().get<AppRouter>().get();
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Navigation error"), QString::fromUtf8(e.what()));
        return nullptr;
    }
}
} // namespace

namespace AppDialog {

QUrl alertDialogPage() { return dialogsDir("AppAlertDialog.qml"); }
QUrl customDialogPage() { return dialogsDir("AppCustomDialog.qml"); }
QUrl bottomSheetPage() { return dialogsDir("AppBottomSheet.qml"); }

int errorDialog(AppRouter& router, const QString& title, const QString& content)
{
    return dialog(router, title, content);
}

int dialog(AppRouter& router, const QString& title, const QString& content, const std::optional<QString>& action,
           std::function<void(int entryId)> onPressed)
{
    StackEntry e = overlay(StackEntryKind::dialog, alertDialogPage(),
                           {{"title", DisplayText::bounded(title)},
                            {"content", DisplayText::bounded(content)},
                            {"actionText", DisplayText::bounded(action.value_or(i18n("ok")))}},
                           false);
    // Exactly one action is added in either case, so the single button is always index 0.
    e.actions.push_back(onPressed ? std::move(onPressed) : closeIt(router));
    return router.openOverlay(std::move(e));
}

int customDialog(AppRouter& router, const DialogContent& content, const QList<DialogAction>& actions)
{
    // Texts and styles are parallel lists: entry i of both describes button i.
    QStringList texts;
    QStringList styles;
    for (const DialogAction& a : actions) {
        texts << DisplayText::bounded(a.text);
        switch (a.style) {
        case DialogAction::Style::link: styles << QStringLiteral("link"); break;
        case DialogAction::Style::muted: styles << QStringLiteral("muted"); break;
        case DialogAction::Style::secondary: styles << QStringLiteral("secondary"); break;
        }
    }
    QVariantMap properties = contentOf(content);
    properties.insert("actionTexts", texts);
    properties.insert("actionStyles", styles);
    StackEntry e = overlay(StackEntryKind::dialog, customDialogPage(), properties, false);
    // An empty `onPressed` is added too. Skipping it would shift the later functions to the wrong
    // buttons; AppRouter::runAction ignores an empty one.
    for (const DialogAction& a : actions)
        e.actions.push_back(a.onPressed);
    return router.openOverlay(std::move(e));
}

int showAppBottomSheet(AppRouter& router, const QString& title, const DialogContent& content, double maxHeightRatio)
{
    QVariantMap properties = contentOf(content);
    properties.insert("title", DisplayText::bounded(title));
    // The ratio is a share of the window height and is kept within 0 to 1: 1.5 becomes 1.0 and
    // -0.2 becomes 0.0.
    properties.insert("maxHeightRatio", qBound(0.0, maxHeightRatio, 1.0));
    // The sheet has no actions of its own; `true` makes it dismissible, unlike the two dialogs.
    return router.openOverlay(overlay(StackEntryKind::bottomSheet, bottomSheetPage(), properties, true));
}

} // namespace AppDialog

int AppDialogQml::errorDialog(const QString& title, const QString& content)
{
    AppRouter* router = registryRouter();
    return router ? AppDialog::errorDialog(*router, title, content) : 0;
}

int AppDialogQml::dialog(const QString& title, const QString& content, const QJSValue& action,
                         const QJSValue& onPressed)
{
    AppRouter* router = registryRouter();
    if (!router)
        return 0;
    // Only a real JavaScript string counts as a label. An omitted argument is undefined, and
    // converting it directly would label the button "undefined"; nullopt leads to the default
    // label instead.
    const std::optional<QString> text = action.isString() ? std::optional(action.toString()) : std::nullopt;
    return AppDialog::dialog(*router, title, content, text, jsCallback(onPressed));
}

int AppDialogQml::customDialog(const QVariant& content, const QJSValue& actions, const QVariantMap& contentProperties)
{
    AppRouter* router = registryRouter();
    if (!router)
        return 0;
    QList<DialogAction> list;
    // A value without a "length" converts to 0, which gives a dialog without buttons.
    const int count = actions.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < count; ++i) {
        const QJSValue a = actions.property(quint32(i));
        const QString style = a.property(QStringLiteral("style")).toString();
        // An unknown or missing style falls through to `link`.
        list << DialogAction{a.property(QStringLiteral("text")).toString(), jsCallback(a.property(QStringLiteral("onPressed"))),
                             style == QLatin1String("muted")       ? DialogAction::Style::muted
                             : style == QLatin1String("secondary") ? DialogAction::Style::secondary
                                                                   : DialogAction::Style::link};
    }
    return AppDialog::customDialog(*router, {content, contentProperties}, list);
}

int AppDialogQml::showAppBottomSheet(const QString& title, const QVariant& content, double maxHeightRatio,
                                     const QVariantMap& contentProperties)
{
    AppRouter* router = registryRouter();
    return router ? AppDialog::showAppBottomSheet(*router, title, {content, contentProperties}, maxHeightRatio) : 0;
}
