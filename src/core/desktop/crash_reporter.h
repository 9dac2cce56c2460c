#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QNetworkAccessManager;

struct CrashReportOptions {
    QString endpoint;
    QString environment = QStringLiteral("production");
    QString distribution = QStringLiteral("linux");
    bool debug = false;
    double tracesSampleRate = 0.8;
    double profilesSampleRate = 0.8;
    bool attachThreads = true;
};

// Crash reporting without an outside SDK: a fatal signal writes a report into the crash
// directory using only async-signal-safe calls; the next start sends the reports that are
// waiting and deletes each one only after the endpoint accepted it.
class CrashReporter : public QObject {
    Q_OBJECT
public:
    explicit CrashReporter(QString crashDirectory, CrashReportOptions options, QObject* parent = nullptr);

    // Installs the signal handlers, starts sending waiting reports, then calls `runner`.
    void start(const std::function<void()>& runner);

    void installSignalHandlers();
    QStringList pendingReports() const;
    // Sends every waiting report; nothing happens without an https endpoint.
    void sendPendingReports();
    // The JSON document sent for one report file.
    QByteArray envelopeFor(const QString& reportPath) const;

    const QString& crashDirectory() const { return m_dir; }
    const CrashReportOptions& options() const { return m_options; }

signals:
    void reportSent(const QString& path);
    void reportFailed(const QString& path, const QString& error);

private:
    QString m_dir;
    CrashReportOptions m_options;
    QNetworkAccessManager* m_network = nullptr;
};
