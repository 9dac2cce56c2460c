/*
 * Stores lists of value rows as an ini array and reads them back, matching values to keys purely
 * by position, so both calls need the same key order.
 */
#include "core/widgets/kept_records.h"

#include <QSettings>
#include <algorithm>

namespace KeptRecords {

QList<QVariantList> read(const QString& file, const QString& name, const QStringList& keys, int max)
{
    QSettings settings(file, QSettings::IniFormat);
    QList<QVariantList> records;
    const int count = std::min(settings.beginReadArray(name), max);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        QVariantList record;
        // A missing key still adds an invalid value, so every record has one entry per key and
        // callers can index it.
        for (const QString& key : keys)
            record.append(settings.value(key));
        records.append(record);
    }
    settings.endArray();
    return records;
}

void write(const QString& file, const QString& name, const QStringList& keys, const QList<QVariantList>& records)
{
    QSettings settings(file, QSettings::IniFormat);
    // Without clearing, entries of a longer earlier list would stay in the file.
    settings.clear();
    settings.beginWriteArray(name, int(records.size()));
    for (int i = 0; i < records.size(); ++i) {
        settings.setArrayIndex(i);
        for (int k = 0; k < keys.size(); ++k)
            settings.setValue(keys[k], records[i].value(k));
    }
    settings.endArray();
}

} // namespace KeptRecords
