#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Short lists of records that a start keeps for the next one, in a small ini file: the array
// `name`, each record the values of `keys`, in that order. Reading gives at most `max`
// records whatever the file claims; a missing or damaged file gives what can be read of it,
// and the reader checks each value.
namespace KeptRecords {

QList<QVariantList> read(const QString& file, const QString& name, const QStringList& keys, int max);
// Replaces what the file held with `records`.
void write(const QString& file, const QString& name, const QStringList& keys, const QList<QVariantList>& records);

} // namespace KeptRecords
