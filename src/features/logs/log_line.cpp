/*
 * Splits a keyed log line into its fields and chooses the colours for its level and service.
 * Parsing and colouring are independent: no function here calls another, and each result depends
 * only on the argument.
 */
#include "features/logs/log_line.h"

#include <QHash>
#include <QRegularExpression>
#include <array>

std::optional<ParsedLog> parseLogLine(const QString& line)
{
    // A quoted value when one starts right after "=", else a run of non-blanks.
    static const QRegularExpression pair(QStringLiteral(R"((\w+)=("[^"\r\n]*"|\S+))"));
    QHash<QString, QString> values;
    for (auto it = pair.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString value = m.captured(2);
        // Drops every quote, not just an enclosing pair: an unclosed msg="disk full matches as
        // "disk and is stored as disk.
        value.remove(QLatin1Char('"'));
        values.insert(m.captured(1), value);
    }
    // Same order as ParsedLog's members, which are filled by position below.
    static const std::array<QString, 4> keys{QStringLiteral("level"), QStringLiteral("service"),
                                             QStringLiteral("duration"), QStringLiteral("msg")};
    // Presence is tested, not content: msg="" passes with an empty message.
    for (const QString& key : keys)
        if (!values.contains(key))
            return std::nullopt;
    return ParsedLog{values.value(keys[0]), values.value(keys[1]), values.value(keys[2]), values.value(keys[3])};
}

QColor getLevelColor(const QString& level)
{
    const QString upper = level.toUpper();
    if (upper == u"DEBUG" || upper == u"TRACE")
        return QColor::fromRgb(0xBDBDBD); // grey 400
    if (upper == u"INFO")
        return QColor::fromRgb(0x00BCD4); // cyan
    if (upper == u"WARN" || upper == u"WARNING")
        return QColor::fromRgb(0xFF9800); // orange
    if (upper == u"ERROR" || upper == u"FATAL" || upper == u"PANIC")
        return QColor::fromRgb(0xFF5252); // red accent
    // Both runs() functions compare against exactly this white to substitute the text colour, so
    // change them together.
    return QColor(Qt::white);
}

QColor colorForId(const QString& service)
{
    // The Material palette's 18 hues at shade 300, from red to blue grey in the palette's order.
    static constexpr std::array<QRgb, 18> palette{0xE57373, 0xF06292, 0xBA68C8, 0x9575CD, 0x7986CB, 0x64B5F6,
                                                  0x4FC3F7, 0x4DD0E1, 0x4DB6AC, 0x81C784, 0xAED581, 0xDCE775,
                                                  0xFFF176, 0xFFD54F, 0xFFB74D, 0xFF8A65, 0xA1887F, 0x90A4AE};
    bool isNumber = false;
    qlonglong n = service.toLongLong(&isNumber);
    // Integers too big for 64 bits also land here. The fixed seed keeps colours equal between
    // runs.
    if (!isNumber)
        n = qlonglong(qHash(service, 0) & 0x7fffffff);
    // C++ remainders keep the dividend's sign: -1 gives -1, then 17, a valid index.
    const qlonglong index = ((n % 18) + 18) % 18;
    return QColor::fromRgb(palette[size_t(index)]);
}
