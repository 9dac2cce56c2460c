#pragma once

class QQmlEngine;

// Makes the UI kit ready in an engine: loads the kit's fonts (once per process) and
// registers its image providers (tinting, rounded corners) and the module root. Call it before the engine loads
// any QML.
void installKit(QQmlEngine& engine);
