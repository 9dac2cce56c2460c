/*
 * Sorts the core's text answers into plain results and thrown errors, and decodes the account
 * record that arrives as base64.
 */
#include "halvix/api_check.h"

#include "core/common/bounded_json.h"
#include "core/services/logging/logger.h"
#include "halvix/errors.h"

#include <nlohmann/json.hpp>

// The flag is needed because an empty text is ambiguous: {"error":""} returns "" with the flag
// true, while text that is not JSON returns "" with it false. {"error":42} returns "42".
QString errorValueText(const QString& answer, bool* isErrorObject)
{
    *isErrorObject = false;
    const QByteArray utf8 = answer.toUtf8();
    // An answer too deep or too long to read is a failure of its call, not text to pass on.
    if (const auto rejected = BoundedJson::rejection(utf8))
        throw HalvixException(QStringLiteral("The core's answer could not be read: ") + *rejected);
    const auto read = BoundedJson::read(utf8);
    if (!read || !read->is_object())
        return {};
    const auto& json = *read;
    const auto it = json.find("error");
    if (it == json.end())
        return {};
    *isErrorObject = true;
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

void checkAPIError(const QString& answer)
{
    // Settles the two plain success words without parsing JSON.
    if (answer == QLatin1String("true") || answer == QLatin1String("ok"))
        return;
    bool isError = false;
    const QString value = errorValueText(answer, &isError);
    if (!isError)
        return;
    appLogger().error(QStringLiteral("API Error: ") + value);
    throw PlatformError(value, value);
}

UserResponse decodeUserResponse(const QString& base64)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Latin-1 and UTF-8 bytes agree only for ASCII text: é is one byte in the first and two in the
    // second, so such text is refused.
    if (!decoded || base64.toLatin1() != base64.toUtf8())
        throw HalvixException(QStringLiteral("The account record is not valid base64 text"));
    UserResponse response;
    if (!response.ParseFromArray(decoded.decoded.constData(), int(decoded.decoded.size())))
        throw HalvixException(
            QStringLiteral("The account record could not be decoded"));
    return response;
}
