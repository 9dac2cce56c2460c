#pragma once
// One GET of a page the simulated core serves on the loopback address, for tests that walk its
// provider pages as a browser would (redirects are read, not followed).
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

struct LoopbackPage {
    int status = 0;
    QString body;
    QUrl location;
};

inline LoopbackPage getLoopbackPage(const QUrl& url)
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    LoopbackPage page{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      QString::fromUtf8(reply->readAll()), reply->header(QNetworkRequest::LocationHeader).toUrl()};
    reply->deleteLater();
    return page;
}
