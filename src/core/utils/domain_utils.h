#pragma once

#include <QString>
#include <stdexcept>

class InvalidLinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checks and reductions of the domains and addresses users enter for split tunnelling.
namespace DomainUtils {

// A single label (1-63 letters, digits and inner hyphens),
// then a dot and a 2-6 letter suffix: "example.com", not "sub.example.com".
bool isValidDomain(const QString& text);
// Four dot-separated numbers of 1 to 3 digits, each below 256.
bool isValidIPv4(const QString& text);
bool isValidDomainOrIP(const QString& text);

// The registrable domain of a link or host ("shop.example.com" -> "example.com",
// "a.b.example.co.uk" -> "example.co.uk"), from the public suffix list. A host that is
// itself a public suffix, has no registrable part or is an IP address is returned whole.
// "https://" is assumed when the text has no http(s) scheme. Throws InvalidLinkError when
// the text is not a valid link.
QString extractDomain(const QString& text);

// True for an IPv4 or IPv6 address, or for a name of ASCII labels (internationalised names in
// their "xn--" form) whose top-level label the public suffix list knows.
bool isValidHost(const QString& text);

// The form in which a typed link, name or address is excluded from the tunnel: an IPv6
// address alone (brackets optional) in its canonical form, anything else reduced by
// extractDomain, internationalised names in their ASCII ("xn--") form, which is what DNS
// queries and TLS carry. Empty when the text names no host.
QString hostToExclude(const QString& text);

} // namespace DomainUtils
