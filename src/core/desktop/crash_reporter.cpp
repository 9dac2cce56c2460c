/*
 * Records fatal signals in files and posts waiting files to an endpoint. Installing the handlers
 * formats the path prefix and the option lines into two global buffers, which the handler copies
 * from, so they must be filled before the signals are hooked. The handler leaves a file ending in
 * .crash; the sending side finds files by that ending, wraps each in JSON and posts it. The file
 * itself is the queue entry: it goes once a 2xx reply arrives and otherwise waits for another
 * attempt.
 */
#include "core/desktop/crash_reporter.h"

#include "core/services/logging/logger.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Everything the signal handler needs is prepared up front: it may not allocate.
char g_reportPrefix[4096];
char g_reportHeader[1024];
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// The handler's own stack: a stack overflow leaves no room on the thread's stack to run it.
constexpr std::size_t kHandlerStackSize = 256 * 1024;

// Gives this thread an alternate signal stack unless it has one (a sanitizer's, say); false
// when there is none to run on.
bool ensureHandlerStack()
{
    stack_t current{};
    // With no new stack passed, the call just reports the current one; SS_DISABLE means the thread
    // has none.
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return true;
    // Mapped, not static: whoever replaces the stack later may unmap the old one.
    void* memory = ::mmap(nullptr, kHandlerStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kHandlerStackSize;
    if (::sigaltstack(&stack, nullptr) == 0)
        return true;
    ::munmap(memory, kHandlerStackSize);
    return false;
}

// Writes n in decimal with a terminating zero and returns the length without it. Division yields
// the lowest digit first, so the digits are gathered in tmp and copied backwards: 305 is held as
// 5, 0, 3, written as "305" and returns 3. The do-while makes 0 give one digit.
size_t appendNumber(char* out, long long n)
{
    char tmp[24];
    size_t len = 0;
    bool negative = n < 0;
    unsigned long long v = negative ? static_cast<unsigned long long>(-n) : static_cast<unsigned long long>(n);
    do {
        tmp[len++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    size_t i = 0;
    if (negative)
        out[i++] = '-';
    while (len)
        out[i++] = tmp[--len];
    out[i] = '\0';
    return i;
}

void writeAll(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        // write() may take just part of the text, so the loop goes on from the first unwritten
        // byte.
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// The signal is blocked while its handler runs, so the raise() at the end stays pending and takes
// effect when the handler returns. If the report file cannot be opened, the report is skipped but
// the signal is still raised.
void onFatalSignal(int sig)
{
    // Holds the longest name: 4095 bytes of prefix, two numbers of at most 20 characters, the
    // dash, the ending and the terminator.
    char path[4200];
    std::strcpy(path, g_reportPrefix);
    size_t len = std::strlen(path);
    len += appendNumber(path + len, static_cast<long long>(::time(nullptr)));
    path[len++] = '-';
    len += appendNumber(path + len, ::getpid());
    std::strcpy(path + len, ".crash");

    // With prefix "d/report-", time 1000 and process 42 the name is "d/report-1000-42.crash".
    // O_EXCL refuses a name that exists, so an earlier report is not overwritten.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char num[24];
        writeAll(fd, g_reportHeader);
        writeAll(fd, "signal=");
        appendNumber(num, sig);
        writeAll(fd, num);
        writeAll(fd, "\nthread=");
        appendNumber(num, static_cast<long long>(::syscall(SYS_gettid)));
        writeAll(fd, num);
        writeAll(fd, "\ntimestamp=");
        appendNumber(num, static_cast<long long>(::time(nullptr)));
        writeAll(fd, num);
        writeAll(fd, "\nbacktrace:\n");
        // The frames live on the stack and backtrace_symbols_fd writes straight to the descriptor,
        // so no heap is needed; a deeper call chain is cut at 128 frames.
        void* frames[128];
        const int count = ::backtrace(frames, 128);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // Let the default action end the process (and leave a core file where enabled).
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}
} // namespace

CrashReporter::CrashReporter(QString crashDirectory, CrashReportOptions options, QObject* parent)
    : QObject(parent), m_dir(std::move(crashDirectory)), m_options(std::move(options))
{
}

// The handlers come first, so a crash while sending or in `runner` is recorded too. Sending only
// queues requests; their replies are handled once an event loop runs.
void CrashReporter::start(const std::function<void()>& runner)
{
    installSignalHandlers();
    sendPendingReports();
    runner();
}

void CrashReporter::installSignalHandlers()
{
    // The handler's open() does not create directories, so the directory has to exist beforehand.
    QDir().mkpath(m_dir);
    const QByteArray prefix = QFile::encodeName(m_dir + QStringLiteral("/report-"));
    // snprintf bounds and terminates the prefix, which the handler's strcpy relies on.
    std::snprintf(g_reportPrefix, sizeof g_reportPrefix, "%s", prefix.constData());
    // The first arg() call fills %1 to %4 and each later one the lowest marker left, so the calls
    // must keep the order of the markers. The closing newline lets the handler's "signal=" start a
    // line of its own.
    const QByteArray header =
        QStringLiteral("environment=%1\ndistribution=%2\nrelease=%3+%4\ntraces_sample_rate=%5\n"
                       "profiles_sample_rate=%6\nattach_threads=%7\n")
            .arg(m_options.environment, m_options.distribution, QStringLiteral(HALVIX_VERSION),
                 QStringLiteral(HALVIX_BUILD_NUMBER))
            .arg(m_options.tracesSampleRate)
            .arg(m_options.profilesSampleRate)
            .arg(m_options.attachThreads ? QStringLiteral("true") : QStringLiteral("false"))
            .toUtf8();
    std::snprintf(g_reportHeader, sizeof g_reportHeader, "%s", header.constData());

    // backtrace() loads its unwinder on first use; do that now, not inside the handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    const bool ownStack = ensureHandlerStack();

    struct sigaction action{};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action as the handler is entered, so a second signal of
    // the same kind does not run it again. SA_ONSTACK affects threads that have an alternate
    // stack; others run the handler on their normal one.
    action.sa_flags = SA_RESETHAND | (ownStack ? SA_ONSTACK : 0);
    for (int sig : kFatalSignals)
        ::sigaction(sig, &action, nullptr);
}

// Sorted by name, which starts with the time in seconds, so reports with equally long times come
// oldest first.
QStringList CrashReporter::pendingReports() const
{
    QStringList out;
    const QDir dir(m_dir);
    for (const QString& name : dir.entryList({QStringLiteral("*.crash")}, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

// The environment and distribution are those of the running program; the crashed run's own values
// are in the report text. If the file cannot be opened, the document simply has no "report" entry.
QByteArray CrashReporter::envelopeFor(const QString& reportPath) const
{
    QFile file(reportPath);
    QJsonObject root;
    root.insert(QStringLiteral("platform"), QStringLiteral("native"));
    root.insert(QStringLiteral("environment"), m_options.environment);
    root.insert(QStringLiteral("dist"), m_options.distribution);
    root.insert(QStringLiteral("level"), QStringLiteral("fatal"));
    if (file.open(QIODevice::ReadOnly))
        root.insert(QStringLiteral("report"), QString::fromUtf8(file.readAll()));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void CrashReporter::sendPendingReports()
{
    const QStringList reports = pendingReports();
    if (reports.isEmpty() || m_options.endpoint.isEmpty())
        return;
    const QUrl endpoint(m_options.endpoint);
    // Any other scheme leaves the files where they are, for a later start with a usable endpoint.
    if (endpoint.scheme() != QLatin1String("https")) {
        appLogger().warning(QStringLiteral("Crash reports are not sent: the endpoint is not an https address"));
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    for (const QString& path : reports) {
        QNetworkRequest request(endpoint);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // In milliseconds: a stalled transfer is aborted, which also ends in finished() and so in
        // reportFailed.
        request.setTransferTimeout(30000);
        QNetworkReply* reply = m_network->post(request, envelopeFor(path));
        connect(reply, &QNetworkReply::finished, this, [this, reply, path] {
            reply->deleteLater();
            // Without an HTTP response the attribute is empty and toInt() gives 0, which counts as
            // a failure.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
                QFile::remove(path);
                emit reportSent(path);
            } else {
                emit reportFailed(path, reply->errorString());
            }
        });
    }
}
