/*
 * Checks the tray menu as plain data, without showing a menu or an icon. TrayMenu::build turns a
 * TrayMenuState (status, catalogue, routing mode and an optional selection) into a tree of
 * TrayMenuItem. The table-driven test flattens that tree with describe() and compares the whole
 * line, so order, nesting and the disabled and checked marks are tested together. Labels, icons
 * and actions are not in that line; other tests fetch items by key with find() to check them. The
 * rest covers the helpers for numbering, sorting and flag emoji.
 */
#include "core/localization/i18n.h"
#include "features/system_tray/tray_menu.h"
#include "support/test_support.h"

#include <QtTest>

namespace {
// One item: its key ("-" for a separator), "!" when disabled, "*" when checked, and its
// sub-menu in brackets.
QString describe(const QList<TrayMenuItem>& items)
{
    QStringList parts;
    for (const TrayMenuItem& item : items) {
        // A separator is written as a dash alone; its key and marks are left out.
        if (item.kind == TrayMenuItem::Kind::separator) {
            parts << QStringLiteral("-");
            continue;
        }
        QString text = item.key;
        // The order of the marks is fixed, "!" before "*", so an item with both reads "key!*" and
        // the expected text must follow that.
        if (item.disabled)
            text += u'!';
        if (item.checked)
            text += u'*';
        // The brackets depend on the kind and not on the content: an empty sub-menu shows as
        // "key()" and can't be mistaken for a plain row.
        if (item.kind == TrayMenuItem::Kind::subMenu)
            text += u'(' + describe(item.subMenu) + u')';
        parts << text;
    }
    return parts.join(u' ');
}

// Searches depth first, testing an item before its sub-menu, and returns null when no item has the
// key. The pointer leads into the list passed in, so it holds only while that list lives
// unchanged.
const TrayMenuItem* find(const QList<TrayMenuItem>& items, const QString& key)
{
    for (const TrayMenuItem& item : items) {
        if (item.key == key)
            return &item;
        if (const TrayMenuItem* inner = find(item.subMenu, key))
            return inner;
    }
    return nullptr;
}

// Two locations already in country order, so the expected rows name fr-par before de-ber. The
// fourth field is the tag that ends up in the item key, as in location_fr-par.
QList<TrayLocation> catalogue()
{
    return {{QStringLiteral("France"), QStringLiteral("FR"), QStringLiteral("Paris"), QStringLiteral("fr-par"), QStringLiteral("fr")},
            {QStringLiteral("Germany"), QStringLiteral("DE"), QStringLiteral("Berlin"), QStringLiteral("de-ber"), QStringLiteral("de")}};
}

// Whatever is left out stays empty. serverName comes last because few rows set it; it is the field
// matched against catalogue tags, so a selection without it checks no location row.
TraySelection selection(const QString& type, const QString& name = {}, const QString& code = {},
                        const QString& serverName = {})
{
    TraySelection s;
    s.serverType = type;
    s.serverName = serverName;
    s.displayName = name;
    s.countryCode = code;
    return s;
}

// An automatic selection whose real place is known. The general name stays in displayName, while
// the place goes into the separate auto fields.
TraySelection resolvedAuto(const QString& name, const QString& code)
{
    TraySelection s = selection(QStringLiteral("auto"), QStringLiteral("Smart Location"));
    s.hasAutoLocation = true;
    s.autoDisplayName = name;
    s.autoCountryCode = code;
    return s;
}

// The end shared by all the expected menus. It starts with a space because it is appended straight
// to the last item.
const QString kTail = QStringLiteral(" - join_server show_window - quit");
} // namespace

// Lets QTest carry these types in its data columns, which store values as QVariant. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(VPNStatus)
Q_DECLARE_METATYPE(std::optional<TraySelection>)
Q_DECLARE_METATYPE(QList<TrayLocation>)
Q_DECLARE_METATYPE(RoutingMode)

class TestTrayMenu : public QObject {
    Q_OBJECT
private slots:
    void menuFollowsStatusCatalogueAndSelection_data()
    {
        // Names and types must match the QFETCH lines of the test function, and each row streams
        // its values in this order.
        QTest::addColumn<VPNStatus>("status");
        QTest::addColumn<QList<TrayLocation>>("locations");
        QTest::addColumn<std::optional<TraySelection>>("selected");
        QTest::addColumn<RoutingMode>("routing");
        QTest::addColumn<QString>("expected");

        using S = VPNStatus;
        // Put in for %1 in rows where no location is checked. Rows with a checked location write
        // the list out, because the star falls inside it.
        const QString locations = QStringLiteral("- location_fr-par location_de-ber");
        const std::optional<TraySelection> none;
        // Has a display name but no serverName, so it yields a current_location row when connected
        // and yet checks no location.
        const std::optional<TraySelection> germany = selection(QStringLiteral("halvixLocation"), QStringLiteral("Germany - Berlin"), QStringLiteral("de"));

        // With an empty catalogue the select_location sub-menu is left out altogether, not shown
        // empty.
        QTest::newRow("disconnected, no catalogue yet")
            << S::disconnected << QList<TrayLocation>{} << none << RoutingMode::full
            << QStringLiteral("- status_label! - toggle - routing_mode(smart_routing full_tunnel*)") + kTail;
        QTest::newRow("disconnected, catalogue, automatic selected")
            << S::disconnected << catalogue() << std::optional(selection(QStringLiteral("auto"))) << RoutingMode::smart
            << QStringLiteral("- status_label! - toggle - select_location(smart_location* %1) routing_mode(smart_routing* full_tunnel)").arg(locations) + kTail;
        // The mark is on the sub-menu itself; the rows inside it are not disabled one by one.
        QTest::newRow("connecting disables toggle and locations")
            << S::connecting << catalogue() << none << RoutingMode::full
            << QStringLiteral("- status_label! - toggle! - select_location!(smart_location %1) routing_mode(smart_routing full_tunnel*)").arg(locations) + kTail;
        QTest::newRow("disconnecting disables toggle and locations")
            << S::disconnecting << catalogue() << germany << RoutingMode::full
            << QStringLiteral("- status_label! - toggle! - select_location!(smart_location %1) routing_mode(smart_routing full_tunnel*)").arg(locations) + kTail;
        // A connection adds current_location below the status, in the same group and disabled like
        // it.
        QTest::newRow("connected to a catalogue location")
            << S::connected << catalogue() << germany << RoutingMode::full
            << QStringLiteral("- status_label! current_location! - toggle - select_location(smart_location %1) routing_mode(smart_routing full_tunnel*)").arg(locations) + kTail;
        // A country code alone is not enough for current_location: without a display name the row
        // is left out.
        QTest::newRow("connected, selection without a display name")
            << S::connected << QList<TrayLocation>{} << std::optional(selection(QStringLiteral("halvixLocation"), QString(), QStringLiteral("de"))) << RoutingMode::full
            << QStringLiteral("- status_label! - toggle - routing_mode(smart_routing full_tunnel*)") + kTail;
        // "Smart Location" is a display name, but it names no place. For the automatic type
        // current_location waits until hasAutoLocation is set, as the next row shows.
        QTest::newRow("connected, automatic not resolved yet")
            << S::connected << catalogue() << std::optional(selection(QStringLiteral("auto"), QStringLiteral("Smart Location"))) << RoutingMode::full
            << QStringLiteral("- status_label! - toggle - select_location(smart_location* %1) routing_mode(smart_routing full_tunnel*)").arg(locations) + kTail;
        QTest::newRow("connected, automatic resolved")
            << S::connected << catalogue() << std::optional(resolvedAuto(QStringLiteral("France - Paris"), QStringLiteral("FR"))) << RoutingMode::full
            << QStringLiteral("- status_label! current_location! - toggle - select_location(smart_location* %1) routing_mode(smart_routing full_tunnel*)").arg(locations) + kTail;
        // Also covers the error status: toggle and locations stay enabled, and there is no
        // current_location.
        QTest::newRow("unknown type counts as automatic")
            << S::error << catalogue() << std::optional(selection(QStringLiteral("moonbase"))) << RoutingMode::full
            << QStringLiteral("- status_label! - toggle - select_location(smart_location* %1) routing_mode(smart_routing full_tunnel*)").arg(locations) + kTail;
        // The serverName "de-ber" equals the tag of the second location, which puts the star there
        // and takes it off smart_location.
        QTest::newRow("selected catalogue location is checked")
            << S::connected << catalogue()
            << std::optional(selection(QStringLiteral("halvixLocation"), QStringLiteral("Germany - Berlin"), QStringLiteral("de"), QStringLiteral("de-ber")))
            << RoutingMode::full
            << QStringLiteral("- status_label! current_location! - toggle - select_location(smart_location - location_fr-par location_de-ber*) routing_mode(smart_routing full_tunnel*)") + kTail;
        // The private_server row is there only while a private server is selected. It stands
        // before the separator, next to smart_location.
        QTest::newRow("selected private server has a checked row")
            << S::disconnected << catalogue()
            << std::optional(selection(QStringLiteral("privateServer"), QStringLiteral("DE-Frankfurt"), QStringLiteral("de"), QStringLiteral("Home")))
            << RoutingMode::full
            << QStringLiteral("- status_label! - toggle - select_location(smart_location private_server* %1) routing_mode(smart_routing full_tunnel*)").arg(locations) + kTail;
        // Location rows are checked by comparing serverName with the tag, whatever the server
        // type. A private server called "fr-par" therefore gives two stars.
        QTest::newRow("private server named like a catalogue tag checks that row too")
            << S::disconnected << catalogue()
            << std::optional(selection(QStringLiteral("privateServer"), QStringLiteral("Paris box"), QStringLiteral("fr"), QStringLiteral("fr-par")))
            << RoutingMode::full
            << QStringLiteral("- status_label! - toggle - select_location(smart_location private_server* - location_fr-par* location_de-ber) routing_mode(smart_routing full_tunnel*)") + kTail;
    }

    void menuFollowsStatusCatalogueAndSelection()
    {
        QFETCH(VPNStatus, status);
        QFETCH(QList<TrayLocation>, locations);
        QFETCH(std::optional<TraySelection>, selected);
        QFETCH(RoutingMode, routing);
        QFETCH(QString, expected);
        TestEnvironment env;
        const TrayMenuState state{status, locations, routing, selected};
        // An empty function stands in for the flag lookup; icon paths are not part of the compared
        // line.
        QCOMPARE(describe(TrayMenu::build(state, {})), expected);
    }

    void labelsAndActions()
    {
        TestEnvironment env;
        QList<TrayLocation> locations = catalogue();
        // A location without a city is labelled with its country alone, with no trailing " - ".
        // The ampersand must come through single: build() does not escape it for a Qt menu, where
        // it would mark a shortcut key.
        locations << TrayLocation{QStringLiteral("Monaco & Co"), QStringLiteral("MC"), QString(), QStringLiteral("mc-1"), QStringLiteral("mc")};
        TrayMenuState state{VPNStatus::connected, locations, RoutingMode::full,
                            selection(QStringLiteral("halvixLocation"), QStringLiteral("Germany - Berlin"), QStringLiteral("de"))};
        // Receives the location's country code and returns an icon path. The empty answer for MC
        // stands for a country without a flag image and must leave the icon path empty.
        const auto flag = [](const QString& code) { return code == QLatin1String("MC") ? QString() : QStringLiteral("flags/") + code; };
        const QList<TrayMenuItem> items = TrayMenu::build(state, flag);

        QCOMPARE(find(items, QStringLiteral("status_label"))->label, i18n(QStringLiteral("status_on")));
        // The selection holds the code in lower case, "de". It still becomes the regional letters
        // D and E, followed by a space and the display name.
        QCOMPARE(find(items, QStringLiteral("current_location"))->label, QStringLiteral("\U0001F1E9\U0001F1EA Germany - Berlin"));
        QCOMPARE(find(items, QStringLiteral("toggle"))->label, i18n(QStringLiteral("disconnect")));
        QCOMPARE(find(items, QStringLiteral("show_window"))->label, i18n(QStringLiteral("show")));
        // This pointer and the one for Monaco lead into items, which has to stay alive and
        // unchanged until the last check on them.
        const TrayMenuItem* berlin = find(items, QStringLiteral("location_de-ber"));
        QCOMPARE(berlin->label, QStringLiteral("Germany - Berlin"));
        QCOMPARE(berlin->iconPath, QStringLiteral("flags/DE"));
        QCOMPARE(berlin->action, TrayAction::catalogueLocation);
        QCOMPARE(berlin->location->tag, QStringLiteral("de-ber"));
        const TrayMenuItem* monaco = find(items, QStringLiteral("location_mc-1"));
        QCOMPARE(monaco->label, QStringLiteral("Monaco & Co"));
        QVERIFY(monaco->iconPath.isEmpty());

        // Only the status changes. An error reads as being off: the toggle offers to connect
        // again.
        state.status = VPNStatus::error;
        const QList<TrayMenuItem> inError = TrayMenu::build(state, flag);
        QCOMPARE(find(inError, QStringLiteral("toggle"))->label, i18n(QStringLiteral("connect")));
        QCOMPARE(find(inError, QStringLiteral("status_label"))->label, i18n(QStringLiteral("status_off")));
        QCOMPARE(TrayMenu::iconPath(VPNStatus::connected), QStringLiteral("assets/images/tray_dark_connected.png"));
        // An error has no picture of its own and shares the disconnected one.
        QCOMPARE(TrayMenu::iconPath(VPNStatus::error), QStringLiteral("assets/images/tray_dark_disconnected.png"));
    }

    void repeatedCitiesAreNumberedAsOnTheSelectionScreen()
    {
        TestEnvironment env;
        // Two entries with the same country and city but different tags, kept apart by a third so
        // that the repeat is not between neighbours.
        QList<TrayLocation> l{{QStringLiteral("Germany"), QStringLiteral("DE"), QStringLiteral("Frankfurt"), QStringLiteral("wg-fra"), {}},
                              {QStringLiteral("France"), QStringLiteral("FR"), QStringLiteral("Paris"), QStringLiteral("fr-par"), {}},
                              {QStringLiteral("Germany"), QStringLiteral("DE"), QStringLiteral("Frankfurt"), QStringLiteral("vl-fra"), {}}};
        // Numbering comes before sorting, so the numbers follow the incoming order: wg-fra is met
        // first and gets 1, vl-fra gets 2. Paris occurs once and gets no number.
        l = TrayMenu::numberRepeatedCities(l);
        TrayMenu::sortTrayLocations(l);
        const TrayMenuState state{VPNStatus::disconnected, l, RoutingMode::full, std::nullopt};
        const QList<TrayMenuItem> items = TrayMenu::build(state, {});
        QCOMPARE(find(items, QStringLiteral("location_wg-fra"))->label, QStringLiteral("Germany - Frankfurt - 1"));
        QCOMPARE(find(items, QStringLiteral("location_vl-fra"))->label, QStringLiteral("Germany - Frankfurt - 2"));
        QCOMPARE(find(items, QStringLiteral("location_fr-par"))->label, QStringLiteral("France - Paris"));
    }

    void flagEmoji_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("emoji");
        // Each letter is moved by its place in the alphabet from U+1F1E6, the regional A: d is 3
        // further on, U+1F1E9, and e is 4, U+1F1EA.
        QTest::newRow("lower case") << "de" << "\U0001F1E9\U0001F1EA";
        QTest::newRow("upper case") << "US" << "\U0001F1FA\U0001F1F8";
        // This row and those after it expect an empty string: only a code of exactly two Latin
        // letters has a flag.
        QTest::newRow("three letters") << "deu" << "";
        QTest::newRow("digit") << "d1" << "";
        QTest::newRow("empty") << "" << "";
        // The text is two characters long and é counts as a letter in Unicode, so neither a length
        // check nor QChar::isLetter would turn it away.
        QTest::newRow("non-latin letter") << "dé" << "";
    }

    void flagEmoji()
    {
        QFETCH(QString, code);
        QFETCH(QString, emoji);
        QCOMPARE(TrayMenu::flagEmoji(code), emoji);
    }

    void locationsSortByCountryThenCityInCodeUnitOrder()
    {
        // The lower-case "austria" tells the two orders apart: 'a' is 97, after 'B' at 66 and 'G'
        // at 71, so it goes last, where a locale-aware sort would put it first. The two German
        // entries come in the wrong city order.
        QList<TrayLocation> l{{QStringLiteral("austria"), {}, QStringLiteral("Vienna"), QStringLiteral("at"), {}},
                              {QStringLiteral("Germany"), {}, QStringLiteral("Frankfurt"), QStringLiteral("de-fra"), {}},
                              {QStringLiteral("Brazil"), {}, QStringLiteral("Sao Paulo"), QStringLiteral("br"), {}},
                              {QStringLiteral("Germany"), {}, QStringLiteral("Berlin"), QStringLiteral("de-ber"), {}}};
        TrayMenu::sortTrayLocations(l);
        QStringList tags;
        for (const TrayLocation& x : l)
            tags << x.tag;
        QCOMPARE(tags, (QStringList{"br", "de-ber", "de-fra", "at"}));
    }
};

QTEST_MAIN(TestTrayMenu)
#include "tst_tray_menu.moc"
