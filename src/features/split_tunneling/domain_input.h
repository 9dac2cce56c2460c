#pragma once

#include "core/models/entity/website.h"

#include <QList>
#include <QStringList>

// What the website input makes of its text: the websites to add, or the messages that stop
// the whole input, and whether the field is cleared.
struct DomainInputResult {
    QList<Website> websites;
    QStringList errors;
    bool clearField = false;
};

namespace DomainInput {
inline const QString kEmptyInput = QStringLiteral("Please enter a URL or domain.");
inline const QString kInvalidDomain = QStringLiteral("Invalid domain");

// Splits a comma-separated input into registrable domains; a part that is no domain or IPv4
// address, or one already in `current`, gives an error text instead.
DomainInputResult validateAndExtractDomain(const QString& text, const QList<Website>& current);
} // namespace DomainInput
