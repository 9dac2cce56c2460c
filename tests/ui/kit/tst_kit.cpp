// Qt Quick Test tables of the kit's controls (tst_*.qml in this folder).
#include "core/widgets/kit_setup.h"
#include "core/widgets/theme.h"
#include "support/test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <memory>

Q_IMPORT_QML_PLUGIN(HalvixPlugin)

// Lets the QML tests put text on the clipboard and choose the theme mode.
class KitTestHelper : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void setClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }
    Q_INVOKABLE void clearClipboard() { QGuiApplication::clipboard()->clear(); }
    Q_INVOKABLE void setSystemDark(bool dark) { StateContainer::instance().read<Theme>()->setSystemDark(dark); }
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { m_env = std::make_unique<TestEnvironment>(); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        installKit(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("kitTest"), &m_helper);
    }
    void cleanupTestCase() { m_env.reset(); }

private:
    std::unique_ptr<TestEnvironment> m_env;
    KitTestHelper m_helper;
};

QUICK_TEST_MAIN_WITH_SETUP(kit, Setup)

#include "tst_kit.moc"
