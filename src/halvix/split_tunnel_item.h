#pragma once

#include <QString>

// Whether a split-tunnelling change adds or removes its item.
enum class SplitTunnelAction { add, remove };

// The filter types of split-tunnelling items as the core knows them.
namespace SplitTunnelFilter {
// An application, by its id (SplitTunnelFilterType::packageName).
inline const QString packageName = QStringLiteral("packageName");
// A website, by its domain.
inline const QString domain = QStringLiteral("domain");
} // namespace SplitTunnelFilter
