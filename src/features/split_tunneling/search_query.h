#pragma once

#include <QObject>
#include <QQmlEngine>

// One search text for both split-tunnelling lists (apps and websites). Every handle shares
// it; once the last handle is gone (no list screen is shown any more) it is empty again.
class SearchQuery : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit SearchQuery(QObject* parent = nullptr);
    ~SearchQuery() override;

    QString text() const;
    void setText(const QString& text);

    // Whether `name` is kept by `search`: everything for an empty search, else a
    // case-insensitive substring match.
    static bool matches(const QString& name, const QString& search);
    // What a search text looks for: the blanks around it (a pasted name) are not part of it,
    // and a text of blanks alone searches for nothing.
    static QString searchedFor(const QString& text) { return text.trimmed(); }

signals:
    void textChanged();
};
