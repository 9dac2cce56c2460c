#pragma once

#include "core/models/location_grouping.h"

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QVariantList>
#include <memory>

// The selection screen's catalogue rows, one per country in name order: a country with one
// location is that location's row, the others open onto their cities. It reads the
// catalogue's arrangement as the catalogue's reader made it and is reset in one step when a
// new catalogue arrives; a country's city rows are made only when asked for (when it opens).
class CountryRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The selection screen's model provides its rows.")
    // Counts the catalogues shown: city rows read again when it changes.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    enum Role {
        CountryRole = Qt::UserRole + 1,
        CountryCodeRole,
        // Whether the country has exactly one location; tag, title and subtitle are that
        // location's ("" for the other countries).
        SingleRole,
        TagRole,
        // "country - city"
        TitleRole,
        // The protocol, its first letter upper-cased.
        SubtitleRole,
    };

    explicit CountryRowsModel(QObject* parent = nullptr);

    // Shows a new catalogue: the same countries in the same order keep their rows (their
    // values change in place), anything else resets the rows in one step.
    void reset(std::shared_ptr<const CatalogueArrangement> arranged);
    int revision() const { return m_revision; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The city rows of the country in `row`, in the grouped order: {tag, city, subtitle}.
    Q_INVOKABLE QVariantList cities(int row) const;

signals:
    void revisionChanged();

private:
    int m_revision = 0;
    std::shared_ptr<const CatalogueArrangement> m_arranged;
};
