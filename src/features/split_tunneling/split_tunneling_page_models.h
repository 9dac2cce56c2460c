#pragma once

#include "features/split_tunneling/app_list_model.h"

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

class AppsDataNotifier;
class SplitTunnelingApps;
class SplitTunnelingWebsites;

// What the applications page shows: the excluded apps and the installed ones not excluded,
// each filtered by the search and sorted by name, and the page's three actions.
class AppsSplitTunnelingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int excludedCount READ excludedCount NOTIFY listsChanged)
    Q_PROPERTY(AppListModel* excluded READ excluded CONSTANT)
    Q_PROPERTY(AppListModel* installed READ installed CONSTANT)
    // No installed app has arrived yet (or the list came empty): the page shows it loading.
    Q_PROPERTY(bool installedEmpty READ installedEmpty NOTIFY listsChanged)

public:
    explicit AppsSplitTunnelingModel(QObject* parent = nullptr);
    AppsSplitTunnelingModel(SplitTunnelingApps& apps, AppsDataNotifier& installed, AppIconCache& icons,
                            QObject* parent = nullptr);

    QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    int excludedCount() const;
    AppListModel* excluded() { return &m_excluded; }
    AppListModel* installed() { return &m_installed; }
    bool installedEmpty() const { return m_installedEmpty; }

    Q_INVOKABLE void toggle(const QString& bundleId);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void deselectAll();

signals:
    void searchTextChanged();
    void listsChanged();

private:
    void rebuild();

    SplitTunnelingApps& m_apps;
    AppsDataNotifier& m_data;
    AppListModel m_excluded;
    AppListModel m_installed;
    QString m_search;
    bool m_installedEmpty = true;
};

// What the websites page shows: the excluded domains matching the search, sorted, and the
// domain input.
class WebsitesSplitTunnelingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int count READ count NOTIFY listChanged)
    Q_PROPERTY(QStringList domains READ domains NOTIFY listChanged)

public:
    explicit WebsitesSplitTunnelingModel(QObject* parent = nullptr);
    WebsitesSplitTunnelingModel(SplitTunnelingWebsites& websites, QObject* parent = nullptr);

    QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    int count() const;
    QStringList domains() const;

    Q_INVOKABLE void remove(const QString& domain);
    // Checks the input, adds its good entries and shows what was refused in a snack bar.
    // Answers the text the field keeps.
    Q_INVOKABLE QString submit(const QString& text);

signals:
    void searchTextChanged();
    void listChanged();

private:
    SplitTunnelingWebsites& m_websites;
    QString m_search;
};

// The split-tunnelling page: the switch and the two counts.
class SplitTunnelingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool on READ isOn NOTIFY changed)
    Q_PROPERTY(int appsCount READ appsCount NOTIFY changed)
    Q_PROPERTY(int websitesCount READ websitesCount NOTIFY changed)

public:
    explicit SplitTunnelingModel(QObject* parent = nullptr);

    bool isOn() const;
    int appsCount() const;
    int websitesCount() const;
    // Asks for the switch's new value; the settings holder puts it back when the core refuses.
    Q_INVOKABLE void setOn(bool on);

signals:
    void changed();
};
