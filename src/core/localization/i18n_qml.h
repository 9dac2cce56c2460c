#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

// The translations as QML sees them. Texts are looked up with Qt's `qsTrId("key")`, which the
// catalogue translator answers; every engine that uses the program's singletons is retranslated
// when the language changes, so bindings show the new language at once. `I18n.fill(qsTrId("key"), [values])` fills the
// placeholders of a translated text; `revision` counts the changes of language.
class I18nQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(I18n)
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(QString localeCode READ localeCode WRITE setLocaleCode NOTIFY revisionChanged)
    Q_PROPERTY(QStringList supportedLanguageCodes READ supportedLanguageCodes CONSTANT)

public:
    static I18nQml* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    int revision() const { return m_revision; }
    QString localeCode() const;
    void setLocaleCode(const QString& code);
    QStringList supportedLanguageCodes() const;

    // `text` (already translated) with its "%s"/"%d" placeholders filled by `values` in order.
    Q_INVOKABLE QString fill(const QString& text, const QVariantList& values) const;
    Q_INVOKABLE QString displayLanguage(const QString& code) const;

signals:
    void revisionChanged();

private:
    I18nQml();
    int m_revision = 0;
};
