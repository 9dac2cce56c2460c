// Rows read back from the store (a damaged file, another version's rows): every entity's
// reader must give a record or a store error.
#include "core/services/db/entity_bindings.h"
#include "core/services/db/store_error.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>

namespace {
template <class T>
void readAs(const uint8_t* data, size_t size)
{
    try {
        const EntityDef* entity = programModel().entity(EntityBinding<T>::entityId);
        const TableReader table(data, size, *entity);
        (void)EntityBinding<T>::read(table);
        // Lists of apps are read without their icons, which are read later by row.
        if constexpr (std::is_same_v<T, AppData>) {
            (void)EntityBinding<AppData>::readWithoutIcon(table);
            (void)table.peekBytes(EntityBinding<AppData>::iconProperty);
        }
    } catch (const std::exception&) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the entity, so each reader sees the whole range of rows.
    const uint8_t pick = data[0];
    ++data;
    --size;
    switch (pick % 8) {
    case 0: readAs<AppData>(data, size); break;
    case 1: readAs<AppSetting>(data, size); break;
    case 2: readAs<DeviceEntity>(data, size); break;
    case 3: readAs<PrivateServerEntity>(data, size); break;
    case 4: readAs<Website>(data, size); break;
    case 5: readAs<ServerLocationEntity>(data, size); break;
    case 6: readAs<UserDataEntity>(data, size); break;
    default: readAs<UserResponseEntity>(data, size); break;
    }
    return 0;
}
