#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>

// Builds the few kit texts that mix styles in one paragraph. Every given text is escaped,
// so outside text can never become markup.
class KitText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static inline const QString kLinkTarget = QStringLiteral("kit:link");

    // `text` followed directly by `linkText` as a link (bold when `bold`, underlined when
    // `underline`, in `linkColor` when valid) in Qt's styled-text form.
    Q_INVOKABLE static QString paragraphWithLink(const QString& text, const QString& linkText, bool underline,
                                                 bool bold, const QColor& linkColor = QColor());
    // The same text with its first letter upper-cased.
    Q_INVOKABLE static QString capitalized(const QString& text);
};
