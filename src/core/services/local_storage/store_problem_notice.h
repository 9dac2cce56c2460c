#pragma once

class AppRouter;
class LocalStorageService;
class QQuickWindow;

// Tells the user, once per start, that the store could not be opened as expected (the
// program then runs without it, or started a new one beside the damaged one).
namespace StoreProblemNotice {

// Opens an error dialog with the storage service's open problem, if it has one; returns
// whether it did. Later calls open nothing.
bool show(AppRouter& router, LocalStorageService& storage);
// The same with the registry's router and storage service; nothing when either is missing.
bool showFromRegistry();
// showFromRegistry() once the window has drawn its first frame, so that the dialog lands
// above whatever the first page opens on its own (the introduction, say).
void showAfterFirstFrame(QQuickWindow* window);

} // namespace StoreProblemNotice
