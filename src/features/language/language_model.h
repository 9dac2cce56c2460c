#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <memory>

class SettingServices;

// The language list: the 19 supported languages by their own names, the stored one marked.
// Choosing one hands it to the core and stores it; the root view then redraws every open
// page in it.
class LanguageModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString selectedCode READ selectedCode NOTIFY selectedCodeChanged)

public:
    enum Role { CodeRole = Qt::UserRole + 1, NameRole, SelectedRole };

    explicit LanguageModel(QObject* parent = nullptr);
    explicit LanguageModel(std::shared_ptr<SettingServices> services, QObject* parent = nullptr);
    ~LanguageModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The stored locale as language + "_" + region.
    QString selectedCode() const;

    // Stores the chosen language; returns false (and does nothing) for an empty code.
    Q_INVOKABLE bool choose(const QString& code);

signals:
    void selectedCodeChanged();
    // A language was chosen; the page closes when there is one below it.
    void closeRequested();

private:
    std::shared_ptr<SettingServices> m_services;
    QString m_selected;
};
