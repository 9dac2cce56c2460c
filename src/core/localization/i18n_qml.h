#pragma once

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

// The translations as QML sees them: `I18n.tr("key")` and `I18n.fill("key", [values])`.
// `tr` and `fill` are properties holding the lookup functions, so any binding that calls
// them depends on the current locale and is evaluated again when the language changes;
// `revision` counts those changes.
class I18nQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(I18n)
    QML_SINGLETON
    Q_PROPERTY(QJSValue tr READ trFunction NOTIFY revisionChanged)
    Q_PROPERTY(QJSValue fill READ fillFunction NOTIFY revisionChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(QString localeCode READ localeCode WRITE setLocaleCode NOTIFY revisionChanged)
    Q_PROPERTY(QStringList supportedLanguageCodes READ supportedLanguageCodes CONSTANT)

public:
    explicit I18nQml(QJSEngine* engine, QObject* parent = nullptr);
    static I18nQml* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    QJSValue trFunction() const { return m_tr; }
    QJSValue fillFunction() const { return m_fill; }
    int revision() const { return m_revision; }
    QString localeCode() const;
    void setLocaleCode(const QString& code);
    QStringList supportedLanguageCodes() const;

    // The text of `key` in the current language, without a dependency for bindings.
    Q_INVOKABLE QString translate(const QString& key) const;
    // The translation of `key` with its "%s"/"%d" placeholders filled by `values` in order.
    Q_INVOKABLE QString translateFilled(const QString& key, const QVariantList& values) const;
    Q_INVOKABLE QString displayLanguage(const QString& code) const;

signals:
    void revisionChanged();

private:
    QJSValue m_tr;
    QJSValue m_fill;
    int m_revision = 0;
};
