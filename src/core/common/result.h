#pragma once

#include "core/common/failure.h"

#include <expected>

// What every operation that can fail returns: a value or a Failure, never an exception.
template <class T>
using Result = std::expected<T, Failure>;

inline std::unexpected<Failure> fail(const QString& error, const QString& localized)
{
    return std::unexpected(Failure{error, localized});
}
