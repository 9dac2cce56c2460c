// Links from the start arguments, from later starts and from the web, in both the program's
// own scheme and the web form: every reader must answer without a crash.
#include "core/common/app_secrets.h"
#include "core/deeplink/deep_link_handler.h"
#include "core/deeplink/deep_link_source.h"

#include <QTemporaryFile>
#include <QUrl>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool configured = [] {
        // The web form is accepted only on the configured host.
        QTemporaryFile env;
        if (env.open()) {
            env.write("HALVIX_WEB_HOST=example.org\n");
            env.close();
            AppSecrets::load(env.fileName());
        }
        return true;
    }();
    (void)configured;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The same text as given, and in each form, so that the fuzzer reaches both readers.
    for (const QString& link : {text, QStringLiteral("halvix://") + text, QStringLiteral("https://example.org/") + text}) {
        (void)DeepLinkSource::linkFromArguments({QStringLiteral("halvix"), link});
        if (!DeepLinkSource::isAcceptedLink(link))
            continue;
        const QUrl url(link);
        const DeepLinkHandler::Parameters params = DeepLinkHandler::queryParameters(url);
        (void)DeepLinkHandler::buildPrivateServerAccessKey(url, link);
        (void)DeepLinkHandler::withoutQuery(link);
        (void)DeepLinkHandler::expiryMsecsSinceEpoch(params.contains(QStringLiteral("exp"))
                                                         ? std::optional(params.value(QStringLiteral("exp")))
                                                         : std::nullopt);
    }
    return 0;
}
