#pragma once

#include "core/common/result.h"
#include "core/utils/device_utils.h"

#include <QFuture>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// The issue report form: an optional e-mail address (the account's, when one is known), an
// issue type from a fixed list, and a description, sent to the core with the machine's name
// and model. Lives as long as its page.
class ReportIssueModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY formChanged)
    Q_PROPERTY(QString issueType READ issueType WRITE chooseIssue NOTIFY formChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY formChanged)
    // The translated issue texts offered, in list order.
    Q_PROPERTY(QStringList issueTypes READ issueTypes CONSTANT)

public:
    // The translation keys of the eight positions; position 1 is not used and never offered.
    static const QStringList& issueTypeKeys();

    struct Dependencies {
        std::function<QFuture<Result<void>>(const QString& email, const QString& issueType,
                                            const QString& description, const QString& device,
                                            const QString& model)>
            reportIssue;
        std::function<DeviceUtils::DeviceAndModel()> deviceAndModel;
        // Makes sure the core's log file exists; throws when it cannot.
        std::function<QString()> ensureLogFile;
        // The signed-in account's e-mail address, when an account record is held.
        std::function<std::optional<QString>()> accountEmail;
        std::function<void(bool)> setBusy;
        std::function<void(const QString&)> showSnackBar;
        std::function<void(const QString& title, const QString& message)> showErrorDialog;

        static Dependencies fromProgram();
    };

    explicit ReportIssueModel(QObject* parent = nullptr);
    ReportIssueModel(Dependencies dependencies, QObject* parent = nullptr);

    QString email() const { return m_email; }
    QString issueType() const { return m_issueType; }
    QString description() const { return m_description; }
    QStringList issueTypes() const;

    void setEmail(const QString& email);
    void setDescription(const QString& description);
    // The issue-type field's text changed (a choice in the sheet, or a reset).
    void chooseIssue(const QString& text);

    // The position a route's `type` names, when it is a whole number naming an offered
    // issue (0 and 2 to 7); none otherwise. A value that is no whole number or out of
    // range is logged.
    static std::optional<int> issuePosition(const QVariant& type);

    // Fills the form from the route's arguments and the account (when the page opens).
    Q_INVOKABLE void initialize(const QVariant& description, const QVariant& type);

    // The validators' messages ("" when valid).
    Q_INVOKABLE QString emailError(const QString& text) const;
    Q_INVOKABLE QString issueError(const QString& text) const;
    // What the issue field shows: its validator's message once the form has been validated
    // (a submit or a choice), nothing before and after a reset.
    Q_INVOKABLE QString issueFieldError(const QString& text) const { return m_validated ? issueError(text) : QString(); }

    // Validates and, when the form is valid, sends the report. False when a validator failed
    // (nothing is sent).
    Q_INVOKABLE bool submit();

    // Whether the text is an e-mail address the form accepts.
    static bool isValidEmail(const QString& text);

signals:
    void formChanged();
    // The form should show its validators' messages now.
    void validateRequested();
    // The report went through: the fields and their messages are cleared.
    void formReset();
    void submitted(bool ok);

private:
    Dependencies m_deps;
    QString m_email;
    QString m_issueType;
    QString m_description;
    bool m_sending = false;
    bool m_validated = false;
};
