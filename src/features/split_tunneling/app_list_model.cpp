#include "features/split_tunneling/app_list_model.h"

#include "features/split_tunneling/app_icons.h"

AppListModel::AppListModel(bool excluded, AppIconCache& icons, QObject* parent)
    : QAbstractListModel(parent), m_excluded(excluded), m_icons(icons)
{
}

void AppListModel::setApps(QList<AppData> apps)
{
    const bool countChanges = apps.size() != m_apps.size();
    beginResetModel();
    m_apps = std::move(apps);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

int AppListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_apps.size()); }

QVariant AppListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_apps.size())
        return {};
    const AppData& app = m_apps.at(index.row());
    switch (role) {
    case NameRole:
        return shownName(app.name);
    case BundleIdRole:
        return app.bundleId;
    case IconSourceRole:
        return AppIcons::sourceFor(m_icons, app);
    case ExcludedRole:
        return m_excluded;
    }
    return {};
}

QHash<int, QByteArray> AppListModel::roleNames() const
{
    return {{NameRole, "name"}, {BundleIdRole, "bundleId"}, {IconSourceRole, "iconSource"}, {ExcludedRole, "excluded"}};
}

QString AppListModel::shownName(const QString& name)
{
    QString shown = name;
    return shown.remove(QStringLiteral(".app"));
}
