/*
 * Turns rows into FlatBuffers tables and back, with both directions finding a property through
 * slotOffset. A row is written in a fixed order: strings and byte vectors first, since FlatBuffers
 * cannot create them while a table is open, then startTable, the add calls, and finishTable.
 * Reading puts all the checking in the TableReader constructor, so the getters follow offsets
 * without checks of their own.
 */
#include "core/services/db/table_codec.h"

#include "core/services/db/store_error.h"

#include <cstdint>
#include <cstring>

TableBuilder::TableBuilder() : flatbuffers::FlatBufferBuilder(1024)
{
    // Without this FlatBuffers would skip a value equal to its default, and has() could not tell a
    // stored 0 or false from a missing one.
    ForceDefaults(true);
}

flatbuffers::uoffset_t TableBuilder::string(const QString& text)
{
    // Most texts are ASCII: they are narrowed in a buffer kept between texts rather than a
    // new array for each. Others take Qt's encoder.
    const auto size = static_cast<std::size_t>(text.size());
    // The buffer only grows, so it may hold the tail of a longer earlier text; the length is
    // passed on explicitly below.
    if (m_utf8.size() < size)
        m_utf8.resize(size);
    const QChar* in = text.constData();
    char16_t any = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Collects the bits of all code units, so one test after the loop covers the whole text: a
        // single U+00E9 lifts the result above 0x7F, and the narrowed bytes are then ignored.
        any |= in[i].unicode();
        m_utf8[i] = static_cast<char>(in[i].unicode());
    }
    if (any < 0x80)
        return CreateString(m_utf8.data(), size).o;
    const QByteArray utf8 = text.toUtf8();
    return CreateString(utf8.constData(), static_cast<std::size_t>(utf8.size())).o;
}

flatbuffers::uoffset_t TableBuilder::bytes(const QByteArray& data)
{
    return CreateVector(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())).o;
}

void TableBuilder::startTable(int tableSize)
{
    // EndTable clears the builder's highest slot, so it is set again for each table. With
    // tableSize 5 the last index is 4, at vtable offset 4 + 2 * 4 = 12. tableSize must be at least
    // 1.
    m_tableStart = StartTable();
    // The vtable covers every slot up to the last property, written or not.
    max_voffset_ = flatbuffers::FieldIndexToOffset(static_cast<flatbuffers::voffset_t>(tableSize - 1));
}

void TableBuilder::addLong(uint32_t propertyId, int64_t value)
{
    AddElement<int64_t>(slotOffset(propertyId), value, 0);
}

void TableBuilder::addBool(uint32_t propertyId, bool value)
{
    AddElement<uint8_t>(slotOffset(propertyId), value ? 1 : 0, 0);
}

void TableBuilder::addOffset(uint32_t propertyId, flatbuffers::uoffset_t offset)
{
    // AddOffset skips a zero offset even with forced defaults, so the property then reads as
    // missing.
    AddOffset(slotOffset(propertyId), flatbuffers::Offset<void>(offset));
}

void TableBuilder::finishTable()
{
    const flatbuffers::uoffset_t end = EndTable(m_tableStart);
    Finish(flatbuffers::Offset<flatbuffers::Table>(end));
}

TableReader::TableReader(const void* data, std::size_t size, const EntityDef& entity, std::vector<uint64_t>* scratch)
{
    // FlatBuffers reads scalars in place, so the row must be 8-byte aligned. Rows on pages of
    // their own are; the others are read from an aligned copy.
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (reinterpret_cast<std::uintptr_t>(data) % alignof(uint64_t) != 0) {
        std::vector<uint64_t>& buffer = scratch ? *scratch : m_ownBuffer;
        // Rounds up to whole words and is never empty: 20 bytes take 3 words.
        buffer.resize(size / sizeof(uint64_t) + 1);
        std::memcpy(buffer.data(), data, size);
        bytes = reinterpret_cast<const uint8_t*>(buffer.data());
    }
    flatbuffers::Verifier verifier(bytes, size);
    // The length test comes first, so the root offset is not read from a row too short to hold it.
    bool ok = size >= sizeof(flatbuffers::uoffset_t) * 2 && verifier.Verify<flatbuffers::uoffset_t>(0);
    if (ok) {
        m_table = flatbuffers::GetRoot<flatbuffers::Table>(bytes);
        ok = m_table->VerifyTableStart(verifier);
    }
    for (std::size_t i = 0; ok && i < entity.properties.size(); ++i) {
        const PropertyDef& p = entity.properties[i];
        const flatbuffers::voffset_t slot = slotOffset(p.id.id);
        switch (p.type) {
        case PropertyType::Long:
        case PropertyType::Relation:
            ok = m_table->VerifyField<int64_t>(verifier, slot, sizeof(int64_t));
            break;
        case PropertyType::Bool:
            ok = m_table->VerifyField<uint8_t>(verifier, slot, 1);
            break;
        case PropertyType::String:
            // The offset is checked before GetPointer follows it. A missing slot yields null,
            // which the verifier accepts, so rows lacking a property still pass.
            ok = m_table->VerifyOffset(verifier, slot)
                 && verifier.VerifyString(m_table->GetPointer<const flatbuffers::String*>(slot));
            break;
        case PropertyType::ByteVector:
            ok = m_table->VerifyOffset(verifier, slot)
                 && verifier.VerifyVector(m_table->GetPointer<const flatbuffers::Vector<uint8_t>*>(slot));
            break;
        }
    }
    if (!ok || !verifier.EndTable())
        throw StoreError("stored " + entity.name + " row is not a valid table");
}

int64_t TableReader::getLong(uint32_t propertyId) const
{
    return m_table->GetField<int64_t>(slotOffset(propertyId), 0);
}

bool TableReader::getBool(uint32_t propertyId) const
{
    return m_table->GetField<uint8_t>(slotOffset(propertyId), 0) != 0;
}

QString TableReader::getString(uint32_t propertyId) const
{
    const auto* s = m_table->GetPointer<const flatbuffers::String*>(slotOffset(propertyId));
    // A missing slot gives a null QString; the stored size is used, so embedded zero characters
    // survive.
    return s ? QString::fromUtf8(s->c_str(), static_cast<qsizetype>(s->size())) : QString();
}

std::optional<QByteArray> TableReader::getBytes(uint32_t propertyId) const
{
    const auto* v = m_table->GetPointer<const flatbuffers::Vector<uint8_t>*>(slotOffset(propertyId));
    if (!v)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(v->data()), static_cast<qsizetype>(v->size()));
}

bool TableReader::has(uint32_t propertyId) const { return m_table->GetOptionalFieldOffset(slotOffset(propertyId)) != 0; }

std::optional<QByteArray> TableReader::peekBytes(uint32_t propertyId) const
{
    const auto* v = m_table->GetPointer<const flatbuffers::Vector<uint8_t>*>(slotOffset(propertyId));
    if (!v)
        return std::nullopt;
    // For a row copied into the caller's scratch, these bytes also end when scratch is reused for
    // another row.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(v->data()), static_cast<qsizetype>(v->size()));
}
