/*
 * Looks up the user's country with an asynchronous GET and delivers it through a future.
 * getUserCountry answers from the cache if it can; otherwise the finished handler checks size,
 * status, body and JSON in that order and completes the promise on each way out. The cache and the
 * network manager are shared without a lock, so calls belong on one thread, whose event loop must
 * run for the answer to arrive.
 */
#include "core/utils/ip_utils.h"

#include "core/common/app_secrets.h"
#include "core/common/bounded_json.h"
#include "core/services/logging/logger.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QtDebug>
#include <memory>

namespace IPUtils {

namespace {
QString& cachedCountry()
{
    static QString country;
    return country;
}

// Created on first use as a child of the application object, which deletes it. Calls must
// therefore come while that object exists.
QNetworkAccessManager& network()
{
    static QNetworkAccessManager* manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

void reportFailure(const QString& error)
{
    // Deliberately not logged: the country is a guess about the user's whereabouts.
    qWarning().noquote() << "Failed to get user location: " + escapedForLog(boundedForLog(error));
}
} // namespace

const QStringList& censoredRegion()
{
    static const QStringList codes{QStringLiteral("CN"), QStringLiteral("RU"), QStringLiteral("IR")};
    return codes;
}

void clearCache() { cachedCountry().clear(); }

QFuture<std::optional<QString>> getUserCountry()
{
    // An empty cache means "not known yet". Calls made before the first answer arrives each send
    // their own request.
    if (!cachedCountry().isEmpty())
        return QtFuture::makeReadyFuture(std::optional<QString>(cachedCountry()));

    // QPromise can only be moved, but "finish" is copied into the handler, so the promise sits
    // behind a shared pointer that also outlives this function.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> future = promise->future();
    promise->start();
    // The result has to be added before finish(), since a finished promise takes no more results.
    auto finish = [promise](std::optional<QString> value) {
        promise->addResult(std::move(value));
        promise->finish();
    };

    QNetworkRequest request(QUrl(AppSecrets::ipGeolocationUrl() + QStringLiteral("/json")));
    request.setTransferTimeout(static_cast<int>(kTimeout.count()));
    request.setRawHeader("Accept", "application/json");
    QNetworkReply* reply = network().get(request);

    // Refuse bodies that grow past the cap instead of buffering them.
    auto tooLarge = std::make_shared<bool>(false);
    // The total is -1 when the server declares no length, so the bytes received are checked as
    // well. A declared length above the cap stops the transfer early.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        if (received > kMaxBodyBytes || total > kMaxBodyBytes) {
            *tooLarge = true;
            // abort() makes the reply emit finished(), whose handler reads the flag, so the flag
            // must be set before this call.
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, finish, tooLarge] {
        // Placed first so that every return below is covered. The deletion is deferred because the
        // reply is still emitting its signal.
        reply->deleteLater();
        if (*tooLarge) {
            reportFailure(QStringLiteral("the answer is larger than %1 bytes").arg(kMaxBodyBytes));
            finish(std::nullopt);
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Without an HTTP answer, as after a refused connection or a timeout, the attribute is
        // missing and toInt() gives 0.
        if (status == 0) {
            reportFailure(reply->errorString());
            finish(std::nullopt);
            return;
        }
        if (status != 200) {
            finish(std::nullopt);
            return;
        }
        const QByteArray body = reply->readAll();
        if (const auto rejected = BoundedJson::rejection(body)) {
            reportFailure(*rejected);
            finish(std::nullopt);
            return;
        }
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
            reportFailure(parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                       : QStringLiteral("the answer is not a JSON object"));
            finish(std::nullopt);
            return;
        }
        const QJsonValue country = doc.object().value(QStringLiteral("country"));
        // A missing or null country gets through and becomes "" in toString(), so the caller
        // receives an empty text rather than nullopt. A number or an object is refused.
        if (!country.isUndefined() && !country.isNull() && !country.isString()) {
            reportFailure(QStringLiteral("the country is not a text"));
            finish(std::nullopt);
            return;
        }
        // Kept upper-cased so that every later answer compares equal to the censored list.
        cachedCountry() = country.toString().toUpper();
        finish(cachedCountry());
    });
    return future;
}

} // namespace IPUtils
