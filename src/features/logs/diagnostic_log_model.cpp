/*
 * Presents the tail of a log file as list rows and keeps them up to date by polling. When QML
 * creates the model, classBegin() starts the first read on a worker; start() then takes that
 * result through refresh(), and the timer repeats refresh() from there. LogTail holds the lines
 * and reports how many were appended and dropped, and m_rows is changed by the same counts. m_tail
 * is shared with the worker, so it may be touched again only after the first read has been taken
 * or waited for. Lines are parsed only when a view asks for more than their text.
 */
#include "features/logs/diagnostic_log_model.h"

#include "core/desktop/share_service.h"
#include "core/localization/i18n.h"
#include "core/services/logging/logger.h"
#include "core/utils/app_storage_utils.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

DiagnosticLogModel::DiagnosticLogModel(QObject* parent)
    : DiagnosticLogModel([] { return AppStorageUtils::getAppLogDirectory(); }, LogTail::kDefaultMaxLines, parent)
{
}

DiagnosticLogModel::DiagnosticLogModel(std::function<QString()> logDirectory, int maxLines, QObject* parent)
    : QAbstractListModel(parent), m_logDirectory(std::move(logDirectory)), m_maxLines(maxLines)
{
    m_timer.setInterval(kPollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &DiagnosticLogModel::refresh);
}

DiagnosticLogModel::~DiagnosticLogModel()
{
    // The worker reads into m_tail: it must be done before the tail goes.
    m_firstRead.waitForFinished();
}

// Called by the QML engine only. A model made directly in C++ skips this step, and its first
// refresh() polls the file on the calling thread instead.
void DiagnosticLogModel::classBegin()
{
    // A failure is not shown yet: the state stays "loading" until start() reports the kept error.
    if (!openTail())
        return;
    // The worker gets the bare tail and not the model, so it cannot touch the rows or other
    // members that belong to the model's thread.
    LogTail* tail = m_tail.get();
    m_firstRead = QtConcurrent::run([tail] {
        Read read;
        read.changed = tail->poll(&read.appended, &read.dropped);
        // The rows too are made here, while the page is built.
        read.rows = std::make_unique<std::deque<Row>>();
        for (const QString& line : tail->lines())
            read.rows->emplace_back(line);
        return read;
    });
}

// Both outcomes are remembered, so the directory is asked for only once. When this returns false
// m_openError is set, which start() relies on when it dereferences it.
bool DiagnosticLogModel::openTail()
{
    if (m_tail)
        return true;
    if (m_openError)
        return false;
    try {
        const QString directory = m_logDirectory();
        m_tail = std::make_unique<LogTail>(QDir(directory).filePath(QStringLiteral("halvix.log")), m_maxLines);
        return true;
    } catch (const std::exception& e) {
        // Shown once the model is started, as it would have been found then.
        m_openError = QString::fromUtf8(e.what());
        return false;
    }
}

int DiagnosticLogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant DiagnosticLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const Row& unread = m_rows[size_t(index.row())];
    // Plain text is answered before parsedOnce() is reached, so these roles never cost a parse.
    if (role == Qt::DisplayRole || role == LineRole)
        return unread.raw;
    const Parsed& row = unread.parsedOnce();
    LogLineEntry entry;
    entry.line = unread.raw;
    // A line that could not be parsed keeps parsed as false, with its raw text in line and the
    // other fields at their defaults.
    if (row.log) {
        entry.parsed = true;
        entry.level = row.log->level.toUpper();
        entry.service = row.log->service;
        entry.duration = row.log->duration;
        entry.message = row.log->msg;
        entry.levelColor = row.levelColor;
        entry.serviceColor = row.serviceColor;
    }
    switch (role) {
    case ParsedRole:
        return entry.parsed;
    case LevelRole:
        return entry.level;
    case ServiceRole:
        return entry.service;
    case DurationRole:
        return entry.duration;
    case MessageRole:
        return entry.message;
    case LevelColorRole:
        return entry.levelColor;
    case ServiceColorRole:
        return entry.serviceColor;
    case EntryRole:
        return QVariant::fromValue(entry);
    default:
        return {};
    }
}

QHash<int, QByteArray> DiagnosticLogModel::roleNames() const
{
    return {{LineRole, "line"},          {ParsedRole, "parsed"},         {LevelRole, "level"},
            {ServiceRole, "service"},    {DurationRole, "duration"},     {MessageRole, "message"},
            {LevelColorRole, "levelColor"}, {ServiceColorRole, "serviceColor"}, {EntryRole, "entry"}};
}

// Fills the cache from a const method, which is why the member is mutable. A line that does not
// parse is cached too, with an empty log, so it is not tried again each time the view asks.
const DiagnosticLogModel::Parsed& DiagnosticLogModel::Row::parsedOnce() const
{
    if (!parsed) {
        auto found = std::make_unique<Parsed>();
        found->log = parseLogLine(raw);
        if (found->log) {
            found->levelColor = getLevelColor(found->log->level);
            found->serviceColor = colorForId(found->log->service);
        }
        parsed = std::move(found);
    }
    return *parsed;
}

void DiagnosticLogModel::setState(const QString& state, const QString& error)
{
    // State and error text share one signal. Leaving the error out clears it, as the step to
    // "data" does.
    if (m_state == state && m_error == error)
        return;
    m_state = state;
    m_error = error;
    emit stateChanged();
}

void DiagnosticLogModel::start()
{
    if (m_started)
        return;
    // Must be set before refresh(), which returns at once while the model is not started. After a
    // failed opening it stays set, so calling start() again does not retry.
    m_started = true;
    if (!openTail()) {
        setState(QStringLiteral("error"), *m_openError);
        return;
    }
    // The rows are loaded before the state turns to "data", so a view reacting to that state finds
    // them already there.
    refresh();
    setState(QStringLiteral("data"));
    m_timer.start();
}

void DiagnosticLogModel::refresh()
{
    if (!m_tail || !m_started)
        return;
    Read read;
    if (m_firstRead.isValid()) {
        // Waits for what is left of the worker's read; one the pool has not begun yet is run
        // here instead of waiting for a thread.
        read = m_firstRead.takeResult();
        // Cleared so that the following calls poll the tail directly; a result can be taken only
        // once.
        m_firstRead = {};
    } else {
        read.changed = m_tail->poll(&read.appended, &read.dropped);
    }
    if (!read.changed)
        return;
    const int appended = read.appended;
    const int dropped = read.dropped;
    // Old rows leave the front before new ones are added, so the insert position below is counted
    // from the shortened list.
    if (dropped > 0) {
        const int gone = qMin(dropped, int(m_rows.size()));
        beginRemoveRows({}, 0, gone - 1);
        m_rows.erase(m_rows.begin(), m_rows.begin() + gone);
        endRemoveRows();
    }
    // The worker's rows can be taken over whole only if the list is empty and their number equals
    // the appended count. Otherwise the rows are built from the tail's lines below.
    if (appended > 0 && m_rows.empty() && read.rows && int(read.rows->size()) == appended) {
        beginInsertRows({}, 0, appended - 1);
        m_rows = std::move(*read.rows);
        endInsertRows();
        if (m_follow)
            emit jumpToEnd();
    } else if (appended > 0) {
        const auto& lines = m_tail->lines();
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + appended - 1);
        // The new lines are the last ones in the tail: with 8 lines and 3 appended, indexes 5, 6
        // and 7 are added.
        for (size_t i = lines.size() - size_t(appended); i < lines.size(); ++i)
            m_rows.emplace_back(lines[i]);
        endInsertRows();
        // Sent after endInsertRows(), so the view already knows the new rows when it jumps.
        if (m_follow)
            emit jumpToEnd();
    }
}

std::optional<bool> DiagnosticLogModel::followAfterScroll(double contentHeight, double viewHeight, double contentY)
{
    // A list that barely scrolls keeps following: turning it off there would leave a log
    // that later grows stuck at its top.
    if (contentHeight - viewHeight <= kFollowThreshold)
        return std::nullopt;
    // With a content height of 1000 and a view of 400, a top at 560 leaves 40 below and following
    // is on; a top at 500 leaves 100 and it is off. Exactly 64 counts as off.
    const double belowView = contentHeight - (contentY + viewHeight);
    return belowView < kFollowThreshold;
}

void DiagnosticLogModel::scrolled(double contentHeight, double viewHeight, double contentY)
{
    const std::optional<bool> follow = followAfterScroll(contentHeight, viewHeight, contentY);
    if (follow && *follow != m_follow) {
        m_follow = *follow;
        emit followChanged();
    }
}

void DiagnosticLogModel::share()
{
    try {
        // The path comes from AppStorageUtils and not from m_logDirectory, so a model given
        // another directory still shares the program's own log file.
        const QString file = AppStorageUtils::appLogFile();
        shareService().shareFile(file, i18n(QStringLiteral("logs_share_message")));
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Error sharing log file: ") + QString::fromUtf8(e.what()));
    }
}
