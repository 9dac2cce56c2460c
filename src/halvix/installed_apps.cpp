#include "halvix/installed_apps.h"

#include "core/common/bounded_json.h"
#include "core/common/stack_trace.h"
#include "core/services/logging/logger.h"

#include <QRegularExpression>
#include <QtConcurrent>
#include <algorithm>
#include <stdexcept>

namespace InstalledApps {

namespace {
using Json = nlohmann::ordered_json;

// A text field: absent or null gives "", any other kind than text fails the answer.
QString textField(const Json& obj, const char* key)
{
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return QString();
    if (!it->is_string())
        throw std::runtime_error(std::string("\"") + key + "\" must be a text, not " + it->type_name());
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QByteArray> decodeBase64(QByteArray text)
{
    if (text.contains('-') || text.contains('_')) {
        text.replace('-', '+');
        text.replace('_', '/');
    }
    while (text.size() % 4 != 0)
        text.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Text beyond ASCII: blanks are Unicode's, so the text goes through QString.
std::optional<QByteArray> decodeUnicodeIconString(const QString& raw)
{
    QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    if (comma >= 0)
        text = text.mid(comma + 1);
    static const QRegularExpression blank(QStringLiteral("\\s"));
    text.remove(blank);
    return decodeBase64(text.toLatin1());
}

bool isAsciiBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Icons arrive by the thousand, so plain ASCII text (all base64 is) is read byte by byte.
std::optional<QByteArray> decodeIconString(const std::string& raw)
{
    if (std::any_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return decodeUnicodeIconString(QString::fromStdString(raw));
    if (std::all_of(raw.begin(), raw.end(), isAsciiBlank))
        return std::nullopt;
    const std::size_t comma = raw.rfind(',');
    const std::size_t start = comma == std::string::npos ? 0 : comma + 1;
    QByteArray text;
    text.reserve(qsizetype(raw.size() - start) + 3);
    for (std::size_t i = start; i < raw.size(); ++i)
        if (!isAsciiBlank(raw[i]))
            text.append(raw[i]);
    return decodeBase64(std::move(text));
}
} // namespace

bool EnabledAppsSnapshot::contains(const QString& key, const QString& name) const
{
    return keys.contains(key) || names.contains(name);
}

QString keyOf(const QString& bundleId, const QString& name) { return bundleId.isEmpty() ? name : bundleId; }

EnabledAppsSnapshot snapshotOf(const QList<AppData>& stored)
{
    EnabledAppsSnapshot s;
    for (const AppData& app : stored) {
        if (!app.isEnabled)
            continue;
        const QString name = app.name.trimmed();
        s.keys.insert(keyOf(app.bundleId.trimmed(), name));
        if (!name.isEmpty())
            s.names.insert(name);
    }
    return s;
}

std::optional<QByteArray> iconToBytes(const Json* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_array()) {
        QByteArray bytes;
        for (const Json& v : *value) {
            if (v.is_number_unsigned())
                bytes.append(char(v.get<uint64_t>() & 0xFF));
            else if (v.is_number_integer())
                bytes.append(char(v.get<int64_t>() & 0xFF));
        }
        return bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes);
    }
    if (value->is_string())
        return decodeIconString(value->get_ref<const std::string&>());
    return std::nullopt;
}

QList<AppData> parse(const QString& answer, const EnabledAppsSnapshot& enabled)
{
    const Json list = BoundedJson::parse(answer, BoundedJson::kDepthOnly);
    if (!list.is_array())
        throw std::runtime_error("The installed apps are not a list");
    QList<AppData> apps;
    apps.reserve(qsizetype(list.size()));
    for (const Json& element : list) {
        if (!element.is_object())
            throw std::runtime_error("An installed app is not an object");
        AppData app;
        app.name = textField(element, "name").trimmed();
        app.bundleId = textField(element, "bundleId").trimmed();
        app.iconPath = textField(element, "iconPath");
        app.appPath = textField(element, "appPath");
        const auto icon = element.find("icon");
        const bool iconGiven = icon != element.end() && !icon->is_null();
        const auto iconBytes = element.find("iconBytes");
        app.iconBytes = iconGiven ? iconToBytes(&*icon)
                                  : iconToBytes(iconBytes == element.end() ? nullptr : &*iconBytes);
        app.isEnabled = enabled.contains(keyOf(app.bundleId, app.name), app.name);
        apps.append(std::move(app));
    }
    return apps;
}

QFuture<QList<AppData>> appsDataStream(QObject* context, std::function<QFuture<Result<QString>>()> load,
                                       std::function<QList<AppData>()> storedEnabled)
{
    auto failed = [](const QString& error) {
        appLogger().error(QStringLiteral("Failed to fetch installed apps"), error, currentStackTrace());
        return QList<AppData>();
    };
    QFuture<Result<QString>> answer;
    try {
        answer = load();
    } catch (...) {
        return QtFuture::makeReadyFuture(failed(describeException(std::current_exception())));
    }
    // The answer is read on a worker as soon as it is in (thousands of apps, each with its
    // icon); what the user excluded is marked on the context's thread, from the stored apps
    // as they are when the list is delivered.
    struct Read {
        std::optional<QString> error;
        bool empty = false;
        bool loaded = false; // a non-empty answer came (its reading may have failed)
        QList<AppData> apps;
    };
    return answer
        .then(QtFuture::Launch::Async,
              [](QFuture<Result<QString>> done) {
                  Read read;
                  try {
                      const Result<QString> text = done.result();
                      if (!text) {
                          read.error = text.error().error;
                      } else if (text->isEmpty()) {
                          read.empty = true;
                      } else {
                          read.loaded = true;
                          read.apps = parse(*text, EnabledAppsSnapshot{});
                      }
                  } catch (...) {
                      read.error = describeException(std::current_exception());
                  }
                  return read;
              })
        .then(context, [failed, storedEnabled](Read read) {
            if (read.empty) {
                appLogger().debug(QStringLiteral("No installed apps found"));
                return QList<AppData>();
            }
            if (read.loaded)
                appLogger().debug(QStringLiteral("Loaded installed apps"));
            try {
                if (read.error)
                    return failed(*read.error);
                const EnabledAppsSnapshot enabled = snapshotOf(storedEnabled());
                for (AppData& app : read.apps)
                    app.isEnabled = enabled.contains(keyOf(app.bundleId, app.name), app.name);
                return read.apps;
            } catch (...) {
                return failed(describeException(std::current_exception()));
            }
        });
}

} // namespace InstalledApps
