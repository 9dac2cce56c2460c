#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

class AppRouter;

// The program's side of the camera scanner page. The scanner lives in a module of its own that
// is loaded only with the page and cannot reach the program's router or log; the page joins it
// to them through this: whether the scanner's page is the top page, closing that page with the
// code found, and the scanner's log lines.
class QrScannerHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Whether the scanner's page is the router's top page.
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    explicit QrScannerHost(QObject* parent = nullptr);

    bool shown() const;
    // Closes the top page with `code` as its result.
    Q_INVOKABLE void deliver(const QString& code);
    // Writes one of the scanner's lines to the program's log.
    Q_INVOKABLE void log(bool isError, const QString& text);

signals:
    void shownChanged();

private:
    QPointer<AppRouter> m_router;
};
