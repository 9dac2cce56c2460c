#include "core/widgets/kit_setup.h"
#include "core/widgets/theme_tokens.h"

#include <QApplication>
#include <QMenu>
#include <QtTest>

// Texts are measured against the application's font besides their own style: it is the kit's
// body style, while widgets (the tray's menus) keep the font they had.
class TestApplicationFont : public QObject {
    Q_OBJECT
private slots:
    void theBodyStyleForTextsAndTheirOwnForMenus()
    {
        // A menu as it is shown: polished, when a widget takes its class's font.
        const auto menuFont = [] {
            QMenu menu;
            menu.ensurePolished();
            return menu.font();
        };
        const QFont menus = menuFont();
        awaitKitFonts();
        const QFont body = ThemeTokens::bodyFont();
        QCOMPARE(QGuiApplication::font(), body);
        QCOMPARE(menuFont(), menus);
        QVERIFY(menuFont() != body);
    }
};

QTEST_MAIN(TestApplicationFont)
#include "tst_application_font.moc"
