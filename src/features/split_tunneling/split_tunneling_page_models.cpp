/*
 * Turns the shared sets of excluded apps and websites, and the split-tunnelling switch, into
 * properties and actions for QML pages. User actions are passed to the shared holders, and the
 * pages are refreshed by the holders' change signals, not by the action itself. The apps model
 * caches two filtered lists and refills them in rebuild(), while the websites model computes its
 * list on each read. The search text is local to each page model and filters what is shown without
 * altering the sets.
 */
#include "features/split_tunneling/split_tunneling_page_models.h"

#include "core/common/state_container.h"
#include "core/extensions/snack_bar_service.h"
#include "features/setting/app_setting_notifier.h"
#include "features/split_tunneling/app_icons.h"
#include "features/split_tunneling/apps_data_notifier.h"
#include "features/split_tunneling/domain_input.h"
#include "features/split_tunneling/search_query.h"
#include "features/split_tunneling/split_tunneling_apps.h"
#include "features/split_tunneling/split_tunneling_websites.h"

#include <QSet>
#include <algorithm>

AppsSplitTunnelingModel::AppsSplitTunnelingModel(QObject* parent)
    : AppsSplitTunnelingModel(*StateContainer::instance().read<SplitTunnelingApps>(),
                              *StateContainer::instance().read<AppsDataNotifier>(),
                              *StateContainer::instance().read<AppIconCache>(), parent)
{
}

AppsSplitTunnelingModel::AppsSplitTunnelingModel(SplitTunnelingApps& apps, AppsDataNotifier& installed,
                                                 AppIconCache& icons, QObject* parent)
    : QObject(parent), m_apps(apps), m_data(installed), m_excluded(true, icons), m_installed(false, icons)
{
    connect(&m_apps, &SplitTunnelingApps::changed, this, &AppsSplitTunnelingModel::rebuild);
    connect(&m_data, &AppsDataNotifier::changed, this, &AppsSplitTunnelingModel::rebuild);
    // The signals report later changes only, so the first fill has to be done here.
    rebuild();
}

void AppsSplitTunnelingModel::setSearchText(const QString& text)
{
    // The comparison uses the text as searchedFor returns it, so edits that make no difference to
    // the search do not trigger a rebuild.
    const QString search = SearchQuery::searchedFor(text);
    if (m_search == search)
        return;
    m_search = search;
    emit searchTextChanged();
    rebuild();
}

int AppsSplitTunnelingModel::excludedCount() const { return m_apps.count(); }

void AppsSplitTunnelingModel::rebuild()
{
    QList<AppData> excluded;
    // Ids are collected before the name filter, so an excluded app stays out of the installed list
    // even when the search hides its excluded row.
    QSet<QString> excludedIds;
    for (const AppData& app : m_apps.state()) {
        excludedIds.insert(app.bundleId);
        if (SearchQuery::matches(app.name, m_search))
            excluded.append(app);
    }
    SplitTunneling::sortByName(excluded);

    const QList<AppData> all = m_data.installedSnapshot();
    const QString search = m_search.toLower();
    // The lower-case names run parallel to the snapshot: entry i must belong to all.at(i), so both
    // have to come from the same state of m_data. Without a search the pointer stays null and each
    // name passes.
    const QStringList* lowerNames = search.isEmpty() ? nullptr : &m_data.installedLowerNames();
    QList<AppData> shown;
    // Sized for the case where nothing is filtered out. The installed rows keep the snapshot's
    // order; sorting here applies to the excluded rows.
    shown.reserve(all.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        if ((!lowerNames || lowerNames->at(i).contains(search)) && !excludedIds.contains(all.at(i).bundleId))
            shown.append(all.at(i));

    m_excluded.setApps(std::move(excluded));
    m_installed.setApps(std::move(shown));
    // Taken from the unfiltered list, so a search without hits does not look like loading: with 40
    // apps installed and none matching, this is false.
    m_installedEmpty = all.isEmpty();
    // Emitted last, when both lists and the flag agree. It also announces excludedCount, which is
    // read from m_apps and ignores the search.
    emit listsChanged();
}

void AppsSplitTunnelingModel::toggle(const QString& bundleId)
{
    // The whole excluded set is searched first, so an excluded app can be toggled even if the
    // search hides it. Returning right after the call matters, since the change may replace the
    // list being iterated.
    for (const AppData& app : m_apps.state())
        if (app.bundleId == bundleId) {
            m_apps.toggleApp(app);
            return;
        }
    // These are the rows currently shown, so an installed app hidden by the search is not found
    // and the call does nothing.
    for (const AppData& app : m_installed.apps())
        if (app.bundleId == bundleId) {
            m_apps.toggleApp(app);
            return;
        }
}

// While a search is active the buttons act on the rows it shows, not on hidden apps.
void AppsSplitTunnelingModel::selectAll()
{
    // With 50 installed apps and a search that leaves 3 rows, those 3 are passed on; without a
    // search the full snapshot goes, and selectApps skips the ones already excluded.
    if (m_search.isEmpty())
        m_apps.selectAllApps();
    else
        m_apps.selectApps(m_installed.apps());
}

void AppsSplitTunnelingModel::deselectAll()
{
    if (m_search.isEmpty())
        m_apps.deselectAllApps();
    else
        m_apps.deselectApps(m_excluded.apps());
}

WebsitesSplitTunnelingModel::WebsitesSplitTunnelingModel(QObject* parent)
    : WebsitesSplitTunnelingModel(*StateContainer::instance().read<SplitTunnelingWebsites>(), parent)
{
}

WebsitesSplitTunnelingModel::WebsitesSplitTunnelingModel(SplitTunnelingWebsites& websites, QObject* parent)
    : QObject(parent), m_websites(websites)
{
    // Forwarding the signal is enough, because domains() and count() read the set afresh and
    // nothing is cached here.
    connect(&m_websites, &SplitTunnelingWebsites::changed, this, &WebsitesSplitTunnelingModel::listChanged);
}

void WebsitesSplitTunnelingModel::setSearchText(const QString& text)
{
    const QString search = SearchQuery::searchedFor(text);
    if (m_search == search)
        return;
    m_search = search;
    emit searchTextChanged();
    emit listChanged();
}

int WebsitesSplitTunnelingModel::count() const { return m_websites.count(); }

QStringList WebsitesSplitTunnelingModel::domains() const
{
    QStringList shown;
    for (const Website& w : m_websites.state())
        if (SearchQuery::matches(w.domain, m_search))
            shown.append(w.domain);
    // The order ignores case, so "b.com" comes after "A.org". Domains that differ only in case
    // keep their order in the set.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    return shown;
}

void WebsitesSplitTunnelingModel::remove(const QString& domain) { m_websites.removeDomain(domain); }

QString WebsitesSplitTunnelingModel::submit(const QString& text)
{
    const DomainInputResult result = DomainInput::validateAndExtractDomain(text, m_websites.state());
    // One input can hold both bad and good entries, so the errors are shown and the valid websites
    // are still added.
    if (!result.errors.isEmpty())
        SnackBarExtensions::showSnackBar(result.errors.join(QLatin1Char('\n')));
    // The addition is asynchronous: the field's text is returned without waiting for the core, and
    // the list follows through changed.
    if (!result.websites.isEmpty())
        m_websites.addWebsites(result.websites);
    return result.fieldText;
}

SplitTunnelingModel::SplitTunnelingModel(QObject* parent) : QObject(parent)
{
    // This model keeps no values of its own. Three sources feed one signal, on which QML reads the
    // switch and both counts again.
    StateContainer& c = StateContainer::instance();
    connect(c.read<AppSettingNotifier>(), &AppSettingNotifier::settingChanged, this, &SplitTunnelingModel::changed);
    connect(c.read<SplitTunnelingApps>(), &SplitTunnelingApps::changed, this, &SplitTunnelingModel::changed);
    connect(c.read<SplitTunnelingWebsites>(), &SplitTunnelingWebsites::changed, this, &SplitTunnelingModel::changed);
}

bool SplitTunnelingModel::isOn() const { return StateContainer::instance().read<AppSettingNotifier>()->isSplitTunnelingOn(); }

int SplitTunnelingModel::appsCount() const { return StateContainer::instance().read<SplitTunnelingApps>()->count(); }

int SplitTunnelingModel::websitesCount() const { return StateContainer::instance().read<SplitTunnelingWebsites>()->count(); }

// changed is not emitted here; the page updates when the settings holder reports settingChanged.
void SplitTunnelingModel::setOn(bool on) { StateContainer::instance().read<AppSettingNotifier>()->setSplitTunnelingEnabled(on); }
