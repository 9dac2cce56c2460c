#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>
#include <optional>

// One line of the core's log in its keyed form (level=info service=dns duration=3ms msg="...").
struct ParsedLog {
    QString level;
    QString service;
    QString duration;
    QString msg;

    bool operator==(const ParsedLog&) const = default;
};

// A line as a row of the viewer shows it, handed over in one piece: the line, and when it is
// keyed, its level (upper case), service, duration and message with the colours of the
// level and the service.
struct LogLineEntry {
    QString line;
    bool parsed = false;
    QString level;
    QString service;
    QString duration;
    QString message;
    QColor levelColor;
    QColor serviceColor;

    bool operator==(const LogLineEntry&) const = default;
};
Q_DECLARE_METATYPE(LogLineEntry)

// The four keys of a keyed line; none when any of them is missing. Pairs are read left to
// right without overlap; quotes around a value are dropped, its blanks kept; a later pair
// with the same key wins; other keys are ignored.
std::optional<ParsedLog> parseLogLine(const QString& line);

// The colour of a level: grey for debug and trace, cyan for info, orange for warnings, red
// for errors; white for anything else. Case does not matter.
QColor getLevelColor(const QString& level);

// One of 18 light colours for a service, stable for the same text: an integer service picks
// its colour by its value modulo 18, any other text by its hash.
QColor colorForId(const QString& service);
