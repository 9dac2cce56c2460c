#pragma once

#include <QString>

// Labels of cloud regions and server locations, such as "sfo3 - san-francisco [US]".
namespace LocationParsing {

// The two capital letters of the first "[XX]" in the label; "" when there is none.
QString countryCode(const QString& label);

// "<country code>-<Name In Words>" for a region label: "sfo3 - san-francisco [US]" gives
// "US-San Francisco". A label that does not match gives "-"; an empty one "".
QString locationName(const QString& label);

} // namespace LocationParsing
