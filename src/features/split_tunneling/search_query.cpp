/*
 * Keeps one search text in a function-local static together with the list of living handles, so
 * that a change through one handle is signalled by all of them.
 */
#include "features/split_tunneling/search_query.h"

#include <QList>

namespace {
struct Shared {
    QString text;
    QList<SearchQuery*> handles;
};

Shared& shared()
{
    static Shared s;
    return s;
}
} // namespace

SearchQuery::SearchQuery(QObject* parent) : QObject(parent) { shared().handles.append(this); }

SearchQuery::~SearchQuery()
{
    shared().handles.removeOne(this);
    if (shared().handles.isEmpty())
        shared().text.clear();
}

QString SearchQuery::text() const { return shared().text; }

void SearchQuery::setText(const QString& text)
{
    // Setting the same text again stays silent, which also ends the echo between fields bound to
    // different handles.
    if (shared().text == text)
        return;
    shared().text = text;
    for (SearchQuery* handle : shared().handles)
        emit handle->textChanged();
}

bool SearchQuery::matches(const QString& name, const QString& search)
{
    return search.isEmpty() || name.toLower().contains(search.toLower());
}
