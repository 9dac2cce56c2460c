#pragma once

#include "core/services/db/model.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <flatbuffers/flatbuffers.h>
#include <optional>
#include <vector>

// Writes one row as a FlatBuffers table, property id P in vtable slot P - 1, and the
// vtable always has (last property id of the entity + 1) slots, so that rows of
// one entity share one layout whatever values they hold. Every given value is written,
// defaults included.
class TableBuilder : public flatbuffers::FlatBufferBuilder {
public:
    TableBuilder();

    flatbuffers::uoffset_t string(const QString& text);
    flatbuffers::uoffset_t bytes(const QByteArray& data);

    void startTable(int tableSize);
    void addLong(uint32_t propertyId, int64_t value);
    void addBool(uint32_t propertyId, bool value);
    void addOffset(uint32_t propertyId, flatbuffers::uoffset_t offset);
    // Ends the table and finishes the buffer with it as root.
    void finishTable();

private:
    flatbuffers::uoffset_t m_tableStart = 0;
    std::vector<char> m_utf8;
};

// Reads one stored row after checking it with the FlatBuffers verifier against the types of
// the entity's properties. A slot that is missing reads as its type's default.
class TableReader {
public:
    // Throws StoreError when the bytes are not a valid table of this entity. The bytes must stay
    // valid while the reader is used; a row that is not 8-byte aligned is first copied into
    // `scratch` (memory the caller may reuse between rows) or into the reader's own buffer.
    TableReader(const void* data, std::size_t size, const EntityDef& entity, std::vector<uint64_t>* scratch = nullptr);

    int64_t getLong(uint32_t propertyId) const;
    bool getBool(uint32_t propertyId) const;
    QString getString(uint32_t propertyId) const;
    std::optional<QByteArray> getBytes(uint32_t propertyId) const;
    // The same bytes without a copy: valid only as long as the row's bytes are (in LMDB, until
    // the next change in the transaction) and the reader's own copy of an unaligned row.
    std::optional<QByteArray> peekBytes(uint32_t propertyId) const;
    // Whether the row has a value for the property (a slot that was written).
    bool has(uint32_t propertyId) const;

private:
    std::vector<uint64_t> m_ownBuffer; // an aligned copy of the row, when one is needed
    const flatbuffers::Table* m_table = nullptr;
};

// The vtable offset of a property's slot.
inline flatbuffers::voffset_t slotOffset(uint32_t propertyId)
{
    return flatbuffers::FieldIndexToOffset(static_cast<flatbuffers::voffset_t>(propertyId - 1));
}
