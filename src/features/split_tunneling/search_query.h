#pragma once

#include <QObject>
#include <QQmlEngine>

// The search text of the application and website lists. Every handle shares one text; when
// the last handle goes (no list screen is shown any more) the text starts again empty.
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

signals:
    void textChanged();
};
