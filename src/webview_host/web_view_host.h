#pragma once

#include "core/utils/web_view_protocol.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSocketNotifier>

class QQuickWindow;

// The web-view process's side of the conversation with the program: reads requests from
// `input`, shows one window per "open", and writes each window's navigations and its closing
// to `output`. The end of the input (the program closed it, or ended) closes every window and
// quits.
class WebViewHost : public QObject {
    Q_OBJECT
public:
    WebViewHost(int input, int output, QObject* parent = nullptr);
    ~WebViewHost() override;

private:
    friend class WebViewHostRelay;
    void readInput();
    void handle(const WebViewProtocol::Message& message);
    void openWindow(quint32 id, const QUrl& url, const QString& title);
    void windowClosed(quint32 id);
    void send(const WebViewProtocol::Message& message);
    void finish();

    int m_input;
    int m_output;
    QSocketNotifier m_notifier;
    WebViewProtocol::LineReader m_reader;
    QQmlEngine m_engine;
    QHash<quint32, QPointer<QQuickWindow>> m_windows;
};
