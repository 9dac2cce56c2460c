#include "features/split_tunneling/app_list_model.h"

#include "features/split_tunneling/app_icons.h"

AppListModel::AppListModel(bool excluded, AppIconCache& icons, QObject* parent)
    : QAbstractListModel(parent), m_excluded(excluded), m_icons(icons)
{
}

namespace {
// Which app a row shows: rows of the same app are kept through a change of the list.
QString identity(const AppData& app) { return app.bundleId + QChar(0x1f) + app.name; }

// Whether two records give the same row (the roles and what picks the icon).
bool sameRow(const AppData& a, const AppData& b)
{
    return a.name == b.name && a.bundleId == b.bundleId && a.iconPath == b.iconPath && a.appPath == b.appPath
           && a.iconBytes == b.iconBytes && a.iconInStore == b.iconInStore && a.id == b.id;
}
} // namespace

void AppListModel::setApps(QList<AppData> apps)
{
    const qsizetype before = m_apps.size();
    change(std::move(apps));
    if (m_apps.size() != before)
        emit countChanged();
    emit replaced();
}

// A search keystroke or a toggle leaves most rows as they were: only the rows that come or go
// are told to the views, which keep the delegates of the others instead of rebuilding all.
// Both lists keep one order (the new one drops and adds rows), so one walk finds the changes;
// lists in another order are reset.
void AppListModel::change(QList<AppData> apps)
{
    if (m_apps.isEmpty() || apps.isEmpty()) {
        // Nothing to keep: the plain way.
        beginResetModel();
        m_apps = std::move(apps);
        endResetModel();
        return;
    }
    QHash<QString, int> oldLeft;
    QHash<QString, int> newLeft;
    for (const AppData& app : std::as_const(m_apps))
        ++oldLeft[identity(app)];
    for (const AppData& app : std::as_const(apps))
        ++newLeft[identity(app)];
    qsizetype row = 0; // rows before it are final
    qsizetype next = 0; // the next row of `apps`
    while (row < m_apps.size() || next < apps.size()) {
        const QString have = row < m_apps.size() ? identity(m_apps.at(row)) : QString();
        const QString want = next < apps.size() ? identity(apps.at(next)) : QString();
        if (row < m_apps.size() && next < apps.size() && have == want) {
            --oldLeft[have];
            --newLeft[want];
            // The new record is kept (the page acts on it); views hear of it when it shows otherwise.
            const bool shownAlike = sameRow(m_apps.at(row), apps.at(next));
            m_apps[row] = apps.at(next);
            if (!shownAlike)
                emit dataChanged(index(int(row)), index(int(row)));
            ++row;
            ++next;
        } else if (row < m_apps.size() && newLeft.value(have) == 0) {
            qsizetype last = row;
            while (last + 1 < m_apps.size() && newLeft.value(identity(m_apps.at(last + 1))) == 0)
                ++last;
            beginRemoveRows({}, int(row), int(last));
            for (qsizetype i = row; i <= last; ++i)
                --oldLeft[identity(m_apps.at(i))];
            m_apps.remove(row, last - row + 1);
            endRemoveRows();
        } else if (next < apps.size() && oldLeft.value(want) == 0) {
            qsizetype last = next;
            while (last + 1 < apps.size() && oldLeft.value(identity(apps.at(last + 1))) == 0)
                ++last;
            beginInsertRows({}, int(row), int(row + last - next));
            for (qsizetype i = next; i <= last; ++i) {
                --newLeft[identity(apps.at(i))];
                m_apps.insert(row + (i - next), apps.at(i));
            }
            endInsertRows();
            row += last - next + 1;
            next = last + 1;
        } else {
            beginResetModel();
            m_apps = std::move(apps);
            endResetModel();
            return;
        }
    }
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
