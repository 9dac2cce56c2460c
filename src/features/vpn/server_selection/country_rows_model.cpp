/*
 * Turns a shared, read-only catalogue arrangement into list rows, one per country, and swaps it
 * for a new one as a whole. reset() decides between updating rows in place and resetting the
 * model, then raises the revision; data() and cities() read whichever arrangement is held at the
 * time of the call. City lists are not a model role, so a view has to call cities() again when the
 * revision changes.
 */
#include "features/vpn/server_selection/country_rows_model.h"

#include "core/extensions/string_extensions.h"

CountryRowsModel::CountryRowsModel(QObject* parent) : QAbstractListModel(parent) {}

namespace {
// Whether two arrangements list the same countries, each with one location or more.
bool sameRows(const CatalogueArrangement* a, const CatalogueArrangement* b)
{
    if (!a || !b || a->countries.size() != b->countries.size())
        return false;
    for (std::size_t i = 0; i < a->countries.size(); ++i) {
        const CountryGroup& x = a->countries[i];
        const CountryGroup& y = b->countries[i];
        // Going from one location to two turns a plain row into one that opens, so it counts as a
        // different row; going from two to five does not.
        if (x.country != y.country || (x.locations.size() == 1) != (y.locations.size() == 1))
            return false;
    }
    return true;
}
} // namespace

void CountryRowsModel::reset(std::shared_ptr<const CatalogueArrangement> arranged)
{
    // Rows that stay are not made again: the screen's rows cost far more to build than to
    // update.
    if (sameRows(m_arranged.get(), arranged.get())) {
        m_arranged = std::move(arranged);
        // With no rows, rowCount() - 1 would be -1 and the range invalid. No roles are named, so
        // views reread all of them.
        if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1));
    } else {
        beginResetModel();
        m_arranged = std::move(arranged);
        endResetModel();
    }
    // Raised once the new arrangement is in place, so a handler that calls cities() reads the new
    // one.
    ++m_revision;
    emit revisionChanged();
}

int CountryRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_arranged ? 0 : int(m_arranged->countries.size());
}

QVariant CountryRowsModel::data(const QModelIndex& index, int role) const
{
    // Also turns away an index past the last row, so the row can be used unchecked below; with no
    // arrangement rowCount() is 0 and no index passes.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CountryGroup& group = m_arranged->countries[size_t(index.row())];
    const Location_& first = group.locations.front();
    const bool single = group.locations.size() == 1;
    switch (role) {
    case CountryRole:
        return group.country;
    case CountryCodeRole:
        return first.countryCode;
    case SingleRole:
        return single;
    case TagRole:
        return single ? first.tag : QString();
    case TitleRole:
        return single ? locationDisplayName(first) : QString();
    case SubtitleRole:
        return single ? CapExtension::capitalize(first.protocol) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> CountryRowsModel::roleNames() const
{
    return {{CountryRole, "country"}, {CountryCodeRole, "countryCode"}, {SingleRole, "single"},
            {TagRole, "tag"},         {TitleRole, "title"},             {SubtitleRole, "subtitle"}};
}

QVariantList CountryRowsModel::cities(int row) const
{
    QVariantList cities;
    if (row < 0 || row >= rowCount())
        return cities;
    const CountryGroup& group = m_arranged->countries[size_t(row)];
    cities.reserve(qsizetype(group.locations.size()));
    for (const Location_& location : group.locations)
        cities.append(QVariantMap{{QStringLiteral("tag"), location.tag},
                                  {QStringLiteral("city"), location.city},
                                  {QStringLiteral("subtitle"), CapExtension::capitalize(location.protocol)}});
    return cities;
}
