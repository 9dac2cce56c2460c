#pragma once

#include "core/models/entity/app_data.h"

#include <QAbstractListModel>
#include <QQmlEngine>

class AppIconCache;

// Rows of applications for a list: the shown name (without ".app"), the id, the icon source
// and whether the app is excluded.
class AppListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { NameRole = Qt::DisplayRole, BundleIdRole = Qt::UserRole + 1, IconSourceRole, ExcludedRole };

    AppListModel(bool excluded, AppIconCache& icons, QObject* parent = nullptr);

    // Shows `apps`: rows that stay are kept, those that go are removed and new ones inserted.
    void setApps(QList<AppData> apps);
    const QList<AppData>& apps() const { return m_apps; }
    int count() const { return int(m_apps.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString shownName(const QString& name);

signals:
    void countChanged();
    // A new list was set (changed or not): a view of it goes back to its top.
    void replaced();

private:
    void change(QList<AppData> apps);

    bool m_excluded;
    AppIconCache& m_icons;
    QList<AppData> m_apps;
};
