#include "halvix/installed_apps.h"

#include "core/common/bounded_json.h"
#include "core/common/stack_trace.h"
#include "core/services/logging/logger.h"
#include "halvix/errors.h"

#include <QRegularExpression>
#include <QtConcurrent>
#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace InstalledApps {

namespace {
using Json = nlohmann::ordered_json;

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

// Icons arrive by the thousand: text as the core sends it (plain base64, no blank) is copied
// in one piece; other ASCII text is read byte by byte.
std::optional<QByteArray> decodeIconString(const std::string& raw)
{
    const auto plain = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > ' ' && u < 0x80;
    };
    if (std::any_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return decodeUnicodeIconString(QString::fromStdString(raw));
    const bool blank = !std::all_of(raw.begin(), raw.end(), plain);
    if (blank && std::all_of(raw.begin(), raw.end(), isAsciiBlank))
        return std::nullopt;
    const std::size_t comma = raw.rfind(',');
    const std::size_t start = comma == std::string::npos ? 0 : comma + 1;
    const std::string_view tail = std::string_view(raw).substr(start);
    QByteArray text;
    text.reserve(qsizetype(tail.size()) + 3);
    if (!blank) {
        text.append(tail.data(), qsizetype(tail.size()));
    } else {
        for (const char c : tail)
            if (!isAsciiBlank(c))
                text.append(c);
    }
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

namespace {
// Reads the core's list straight into records, with no document in between: the list holds
// thousands of apps, each with its icon, and building and freeing a document for it took as
// long as reading the text. It answers as reading a document would: the text is checked
// whole before any fault of its content is told, a repeated key counts with its last value,
// and the faults of one app are told in the order of its fields.
class AppsReader {
public:
    using string_t = Json::string_t;

    bool null() { return value(Kind::Null, "null"); }
    bool boolean(bool) { return value(Kind::Other, "boolean"); }
    bool number_integer(Json::number_integer_t v) { return number(char(v & 0xFF)); }
    bool number_unsigned(Json::number_unsigned_t v) { return number(char(v & 0xFF)); }
    bool number_float(Json::number_float_t, const string_t&) { return value(Kind::Other, "number"); }
    bool binary(Json::binary_t&) { return value(Kind::Other, "binary"); }
    bool string(string_t& v)
    {
        if (m_depth == 2 && m_field) {
            m_field->kind = Kind::Text;
            // Copied: the reader reuses the text's room for the next one.
            m_field->text = v;
            return true;
        }
        return value(Kind::Other, "string");
    }

    bool start_object(std::size_t)
    {
        if (m_depth == 1 && m_isList) {
            m_app = Fields();
            m_inApp = true;
        } else {
            container("object");
        }
        ++m_depth;
        return true;
    }
    bool start_array(std::size_t)
    {
        if (m_depth == 0)
            m_isList = true;
        else if (m_depth == 2 && m_field && (m_field == &m_app.icon || m_field == &m_app.iconBytes)) {
            m_field->kind = Kind::Bytes;
            m_field->bytes.clear();
            m_collecting = m_field;
        } else
            container("array");
        ++m_depth;
        return true;
    }
    bool end_object()
    {
        --m_depth;
        if (m_depth == 1 && m_inApp) {
            m_inApp = false;
            finishApp();
        }
        m_field = nullptr;
        return true;
    }
    bool end_array()
    {
        --m_depth;
        if (m_depth == 2)
            m_collecting = nullptr;
        m_field = nullptr;
        return true;
    }
    bool key(string_t& k)
    {
        if (m_depth == 2 && m_inApp)
            m_field = m_app.named(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        m_syntaxError = e.what();
        return false;
    }

    // The apps read, or the first fault of the list. Icons sent as text are decoded here,
    // once the list is known to be good.
    QList<AppData> take(bool parsed)
    {
        if (!parsed)
            throw HalvixException(QStringLiteral("Not valid JSON: ") + QString::fromStdString(m_syntaxError));
        if (!m_isList)
            throw std::runtime_error("The installed apps are not a list");
        if (!m_fault.empty())
            throw std::runtime_error(m_fault);
        AppData* apps = m_apps.data();
        for (const IconText& icon : m_iconTexts)
            apps[icon.app].iconBytes = decodeIconString(icon.text);
        return std::move(m_apps);
    }

private:
    enum class Kind { Absent, Null, Text, Bytes, Other };
    struct Field {
        Kind kind = Kind::Absent;
        const char* typeName = "";
        std::string text;
        QByteArray bytes;
    };
    struct Fields {
        Field name, bundleId, iconPath, appPath, icon, iconBytes;
        Field* named(const string_t& k)
        {
            if (k == "name") return &name;
            if (k == "bundleId") return &bundleId;
            if (k == "iconPath") return &iconPath;
            if (k == "appPath") return &appPath;
            if (k == "icon") return &icon;
            if (k == "iconBytes") return &iconBytes;
            return nullptr;
        }
    };

    void fault(const std::string& text)
    {
        if (m_fault.empty())
            m_fault = text;
    }
    // A value that is neither text nor an array where a field or an app stands.
    bool value(Kind kind, const char* typeName)
    {
        if (m_depth == 1 && m_isList)
            fault("An installed app is not an object");
        else if (m_depth == 2 && m_field)
            *m_field = Field{kind, typeName, {}, {}};
        return true;
    }
    bool number(char low)
    {
        if (m_depth == 3 && m_collecting)
            m_collecting->bytes.append(low);
        else
            value(Kind::Other, "number");
        return true;
    }
    void container(const char* typeName)
    {
        if (m_depth == 1 && m_isList)
            fault("An installed app is not an object");
        else if (m_depth == 2 && m_field)
            *m_field = Field{Kind::Other, typeName, {}, {}};
    }

    // A text field: absent or null gives "", any other kind than text fails the list.
    QString text(const Field& f, const char* key)
    {
        if (f.kind == Kind::Text)
            return QString::fromStdString(f.text);
        if (f.kind != Kind::Absent && f.kind != Kind::Null)
            fault(std::string("\"") + key + "\" must be a text, not " + f.typeName);
        return QString();
    }
    static std::optional<QByteArray> bytesOf(const Field& f)
    {
        if (f.kind == Kind::Bytes)
            return f.bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(f.bytes);
        return std::nullopt;
    }
    void finishApp()
    {
        if (!m_fault.empty())
            return;
        AppData app;
        app.name = text(m_app.name, "name").trimmed();
        app.bundleId = text(m_app.bundleId, "bundleId").trimmed();
        app.iconPath = text(m_app.iconPath, "iconPath");
        app.appPath = text(m_app.appPath, "appPath");
        if (!m_fault.empty())
            return;
        const bool iconGiven = m_app.icon.kind != Kind::Absent && m_app.icon.kind != Kind::Null;
        Field& icon = iconGiven ? m_app.icon : m_app.iconBytes;
        if (icon.kind == Kind::Text)
            m_iconTexts.push_back({m_apps.size(), std::move(icon.text)});
        else
            app.iconBytes = bytesOf(icon);
        m_apps.append(std::move(app));
    }

    struct IconText {
        qsizetype app;
        std::string text;
    };

    int m_depth = 0;
    bool m_isList = false;
    bool m_inApp = false;
    Fields m_app;
    Field* m_field = nullptr;      // the field whose value comes next in the open app
    Field* m_collecting = nullptr; // the field whose list of byte numbers is open
    QList<AppData> m_apps;
    std::vector<IconText> m_iconTexts;
    std::string m_fault;
    std::string m_syntaxError;
};
} // namespace

QList<AppData> parse(const QString& answer, const EnabledAppsSnapshot& enabled)
{
    const QByteArray utf8 = answer.toUtf8();
    // The nesting is checked beside the reading, which builds nothing a deep text could
    // harm; a text too deep is refused before any other fault of it is told.
    // The nesting is checked beside the reading, which builds nothing a deep text could
    // harm; a text too deep is refused before any other fault of it is told.
    QFuture<std::optional<QString>> rejected =
        QtConcurrent::run([&utf8] { return BoundedJson::rejection(utf8, BoundedJson::kDepthOnly); });
    AppsReader reader;
    const bool parsed = Json::sax_parse(utf8.begin(), utf8.end(), &reader);
    if (const std::optional<QString> reason = rejected.result())
        throw HalvixException(*reason);
    QList<AppData> apps = reader.take(parsed);
    if (!enabled.keys.isEmpty() || !enabled.names.isEmpty())
        for (AppData& app : apps)
            app.isEnabled = enabled.contains(keyOf(app.bundleId, app.name), app.name);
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
                // The worker left every app unmarked; the list is copied only to mark some.
                if (!enabled.keys.isEmpty() || !enabled.names.isEmpty())
                    for (AppData& app : read.apps)
                        app.isEnabled = enabled.contains(keyOf(app.bundleId, app.name), app.name);
                return read.apps;
            } catch (...) {
                return failed(describeException(std::current_exception()));
            }
        });
}

} // namespace InstalledApps
