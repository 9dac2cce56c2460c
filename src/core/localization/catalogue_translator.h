#pragma once

#include <QTranslator>

class QQmlEngine;

// Answers Qt's id-based lookups (`qsTrId("key")` in QML) from the program's catalogues, so
// QML texts use the toolkit's own translation path: the QML compiler and qmllint know it, and
// `QQmlEngine::retranslate()` evaluates every such binding again. Lookups with a context
// (the toolkit's own texts, `qsTr`) and unknown keys are left to the other translators; with
// none answering, the toolkit shows the key itself, as the C++ lookup does.
class CatalogueTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

namespace Localization {

// Installs the catalogue translator on the application (once; done when the application
// object is made) and makes a change of locale retranslate the QML engines.
void installCatalogueTranslator();

// Evaluates the translated bindings of `engine` again at every change of locale. Called when
// an engine first uses one of the program's QML singletons (the state holders, I18n), so
// every engine that shows the program's state follows the language.
void retranslateOnLocaleChange(QQmlEngine* engine);

} // namespace Localization
