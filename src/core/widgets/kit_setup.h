#pragma once

class QQmlEngine;

// Makes the UI kit ready in an engine: loads the kit's fonts (once per process) and
// registers its image providers (tinting, rounded corners), the module root and the folders of
// the modules that are loaded on demand (found from the program's folder). Call it before the
// engine loads any QML.
void installKit(QQmlEngine& engine);

// Starts loading the kit's fonts on a worker, to overlap it with the rest of start-up; the
// application object must exist. installKit waits for that load to finish.
void startLoadingKitFonts();

// installKit without waiting for the fonts the worker is loading; awaitKitFonts() must come
// before the first text is laid out. For the program's start-up, which has other work to do
// meanwhile.
void installKitWhileFontsLoad(QQmlEngine& engine);
void awaitKitFonts();
