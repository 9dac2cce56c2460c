#pragma once

#include "core/models/entity/website.h"

#include <QList>
#include <QStringList>

// What the website input makes of its text: the websites to add, the messages to show, and
// the text the field keeps.
struct DomainInputResult {
    QList<Website> websites;
    QStringList errors;
    QString fieldText;
};

namespace DomainInput {
// Splits a comma-separated input into hosts to exclude. Every acceptable entry not yet in
// `current` becomes a website, even when other entries are refused; refused entries are named
// in one message and, once something was added, are all the field keeps. Entries already in
// `current` give a message each.
DomainInputResult validateAndExtractDomain(const QString& text, const QList<Website>& current);
} // namespace DomainInput
