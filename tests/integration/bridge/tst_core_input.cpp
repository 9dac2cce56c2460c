// What the core (and the files around it) hand the program, when it comes early, is hostile
// or is malformed: nothing may be lost, crash the program or stall it.
#include "core/models/mapper/user_mapper.h"
#include "core/services/logging/logger.h"
#include "halvix/api_check.h"
#include "halvix/errors.h"
#include "halvix/halvix_ffi_service.h"
#include "halvix/halvix_library.h"
#include "halvix/halvix_service.h"
#include "halvix/native_ports.h"
#include "halvix/port_message_limits.h"
#include "support/recording_printer.h"
#include "support/sim_scenario.h"
#include "support/test_support.h"

#include <QtTest>
#include <mutex>

using Json = nlohmann::ordered_json;

namespace {
const QString kBuildDir = QStringLiteral(HALVIX_BINARY_DIR);

// Builds the scenario in which the simulated core's "setup" answers ok and sends `posts`. The
// array order matters, as the first test compares the messages in it.
Json setupPosting(const Json& posts)
{
    return Json{{"tunnelDelayMs", 20}, {"functions", {{"setup", {{"answer", "ok"}, {"posts", posts}}}}}};
}

// Lets the event loop run for a while, as start-up does before the holders exist.
void spinEventLoop(int ms = 100) { QTest::qWait(ms); }

// Posts `json` to one of the bridge's ports as the core does, from a thread of its own.
void postFromCore(HalvixFFIService& bridge, PortKind kind, const QByteArray& json)
{
    // The port number is looked up on the calling thread, and the worker holds its own copies of
    // it and of the text. The join means the post has returned before this function does, so two
    // calls in a row post in that order. What arrives still needs the event loop to run.
    const int64_t port = bridge.portId(kind);
    std::thread([port, json] { NativePorts::postingInterface()->post(nullptr, port, json.constData()); }).join();
}

// The outer object is one level, so only depth - 1 arrays follow: nested(3) gives {"status":[[]]}.
// A depth below 2 would leave no value after the colon.
QByteArray nested(int depth)
{
    return "{\"status\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
}

// Kept out of line so that it has a frame and an address range of its own;
// errorStackIsTheThrowersNotTheHandlers looks for a return address in that range.
[[gnu::noinline]] void throwFromHere() { throw HalvixException(QStringLiteral("thrown here")); }
} // namespace

class TestCoreInput : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so a library path set by one test does not reach
    // the next. The lookup then starts from a program placed in the build directory.
    void init()
    {
        qunsetenv("HALVIX_LIB_PATH");
        HalvixLibrary::setExecutablePathForTesting(kBuildDir + "/halvix");
    }

    void messagesPostedAtSetUpReachTheFirstWatchers()
    {
        // The three ports are interleaved on purpose. Each watcher below sees one port, so the
        // order is checked within a port and not across ports.
        const Json posts = Json::array({
            Json{{"port", "status"}, {"message", Json{{"status", "CONNECTING"}}}},
            Json{{"port", "appEvent"}, {"message", Json{{"type", "t1"}, {"message", "m1"}}}},
            Json{{"port", "privateServer"}, {"message", Json{{"status", "s1"}}}},
            Json{{"port", "status"}, {"message", Json{{"status", "CONNECTED"}}}},
            Json{{"port", "appEvent"}, {"message", Json{{"type", "t2"}, {"message", "m2"}}}},
        });
        SimScenario s(setupPosting(posts));
        TestEnvironment env;
        auto bridge = std::make_shared<HalvixFFIService>();
        bridge->init();
        // Start-up goes on for a while before any holder watches.
        spinEventLoop();

        // The service is made only after the event loop has run, so the messages of set-up have
        // come in while nobody watched.
        HalvixService service(bridge);
        QObject context;
        QList<VPNStatus> statuses;
        QList<AppEvent> events;
        QStringList servers;
        service.watchVPNStatus(&context, [&](const HalvixStatus& st) { statuses << st.status; });
        service.watchAppEvents(&context, [&](const AppEvent& e) { events << e; });
        service.watchPrivateServerStatus(&context, [&](const PrivateServerStatus& st) { servers << st.status; });
        // Whole lists are compared, so a lost, repeated or swapped message fails here.
        QTRY_COMPARE(statuses, (QList<VPNStatus>{VPNStatus::connecting, VPNStatus::connected}));
        QTRY_COMPARE(events, (QList<AppEvent>{{"t1", "m1"}, {"t2", "m2"}}));
        QTRY_COMPARE(servers, QStringList{"s1"});

        // A later message follows the held ones; a later watcher starts from the latest status.
        postFromCore(*bridge, PortKind::status, R"({"status":"DISCONNECTING"})");
        QTRY_COMPARE(statuses.size(), 3);
        QCOMPARE(statuses.last(), VPNStatus::disconnecting);
        QList<VPNStatus> late;
        service.watchVPNStatus(&context, [&](const HalvixStatus& st) { late << st.status; });
        QTRY_COMPARE(late, QList<VPNStatus>{VPNStatus::disconnecting});
        // Gives a status wrongly sent again time to arrive: the first watcher must stay at three,
        // two held and one later, although a second watcher has joined.
        spinEventLoop(50);
        QCOMPARE(statuses.size(), 3);
    }

    void hostileMessagesAreRefusedBeforeAnythingReadsThem_data()
    {
        QTest::addColumn<QByteArray>("json");
        // An empty text means that the row expects nothing particular in the log.
        QTest::addColumn<QString>("logged");
        // True only means not refused by the limits. Such a message may still end as a status or
        // as an error, as long as it yields exactly one of them.
        QTest::addColumn<bool>("delivered");
        QTest::newRow("64 levels") << nested(64) << QString() << true;
        QTest::newRow("65 levels") << nested(65) << "nested deeper than 64 levels" << false;
        QTest::newRow("50000 levels") << nested(50000) << "nested deeper than 64 levels" << false;
        QTest::newRow("brackets inside a text do not count")
            << "{\"status\":\"" + QByteArray(5000, '[') + "\"}" << QString() << true;
        // About 614,400 bytes, well under the size limit but far over what one log line may carry,
        // so this row also exercises the bound on logged text.
        const QByteArray longText = "{\"status\":\"error\",\"error\":\"" + QByteArray(600 * 1024, 'x') + "\"}";
        QTest::newRow("600 KiB error text") << longText << QString() << true;
        QTest::newRow("just over 1 MiB")
            << "{\"status\":\"" + QByteArray(int(PortMessageLimits::kMaxBytes), 'x') + "\"}"
            << "Refused a message of more than 1048576 bytes from the core" << false;
    }

    void hostileMessagesAreRefusedBeforeAnythingReadsThem()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, logged);
        QFETCH(bool, delivered);
        // Set-up posts nothing, so the two messages sent below are the only ones the spies should
        // count.
        SimScenario s(setupPosting(Json::array()));
        TestEnvironment env;
        auto log = std::make_shared<RecordingPrinter>();
        setRootLogPrinter(log);
        HalvixFFIService bridge;
        bridge.init();
        QSignalSpy statuses(&bridge, &HalvixFFIService::statusReceived);
        QSignalSpy errors(&bridge, &HalvixFFIService::statusError);
        postFromCore(bridge, PortKind::status, json);
        // A normal message follows the hostile one to show that the port goes on working after a
        // refusal.
        postFromCore(bridge, PortKind::status, R"({"status":"CONNECTED"})");
        // The message after it always arrives.
        QTRY_VERIFY(!statuses.isEmpty()
                    && statuses.last().first().value<HalvixStatus>().status == VPNStatus::connected);
        // A refused message is an error event in its place, not a silent gap.
        QCOMPARE(statuses.size() + errors.size(), 2);
        // With two signals in all, exactly one error means that the refused message gave the error
        // and CONNECTED the only status.
        if (!delivered) {
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().first().toString().startsWith("Rejected a message from the core: a port message"),
                     qPrintable(errors.first().first().toString()));
        }
        if (!logged.isEmpty())
            QVERIFY2(log->all().contains(logged), qPrintable(log->all().right(500)));
        // No record of the log carries more than a bounded start of an outside text.
        for (const QString& line : std::as_const(log->lines))
            QVERIFY(line.size() < kMaxLoggedText + 200);
        // The root printer is shared by the whole process, so the recorder is taken out before the
        // next test.
        setRootLogPrinter(nullptr);
    }

    void libraryPathNamingADirectoryFallsBack()
    {
        TestEnvironment env;
        QTemporaryDir dir;
        // The directory exists, so a lookup that only asked whether the path exists would accept
        // it.
        qputenv("HALVIX_LIB_PATH", dir.path().toUtf8());
        auto log = std::make_shared<RecordingPrinter>();
        setRootLogPrinter(log);
        const HalvixBindings lib = HalvixBindings::open(true);
        // The fallback is the library beside the executable path that init() set.
        QCOMPARE(lib.path(), kBuildDir + "/libhalvix.so");
        QVERIFY(log->all().contains("Skipping a library candidate that is not a regular file: " + dir.path()));
        setRootLogPrinter(nullptr);
    }

    void malformedTextInTheAccountRecordIsReplaced()
    {
        UserResponse record;
        // The bytes 0xff and 0xfe never occur in valid UTF-8. They stand between readable parts so
        // that the test can see both sides survive.
        record.mutable_legacyuserdata()->set_email(std::string("a\xff\xfe@example.org"));
        record.mutable_legacyuserdata()->set_locale("en-US");
        std::string bytes;
        QVERIFY(record.SerializeToString(&bytes));
        const QString base64 = QString::fromLatin1(QByteArray::fromStdString(bytes).toBase64());

        const UserResponseEntity entity = UserMapper::toEntity(decodeUserResponse(base64));
        QCOMPARE(entity.legacyToken, QString()); // the other fields read as usual
        const auto user = entity.legacyUserData.target();
        QVERIFY(user.has_value());
        QCOMPARE(user->locale, QString("en-US"));
        QVERIFY(user->email.startsWith("a"));
        // Asks only for the presence of a replacement character, leaving open how many stand for
        // the two bad bytes.
        QVERIFY(user->email.contains(QChar::ReplacementCharacter));
        QVERIFY(user->email.endsWith("@example.org"));
    }

    void errorStackIsTheThrowersNotTheHandlers()
    {
        // Keeps the exception alive after the catch block and its thread have ended; the join
        // comes before it is read here.
        std::exception_ptr error;
        // Thrown on another thread, as the bridge's workers do; logged on this one.
        std::thread([&] {
            try {
                throwFromHere();
            } catch (...) {
                error = std::current_exception();
            }
        }).join();
        const QString trace = stackTraceOf(error);
        // One of the first frames (after the error's constructor) returns into the function
        // that threw.
        const auto start = reinterpret_cast<quintptr>(&throwFromHere);
        bool found = false;
        static const QRegularExpression address(QStringLiteral("\\[0x([0-9a-f]+)\\]"));
        int frame = 0;
        // Only the first three addresses count. Finding the function deeper in the trace would not
        // show that the trace starts at the throw.
        for (auto it = address.globalMatch(trace); it.hasNext() && frame < 3; ++frame) {
            const quintptr at = it.next().captured(1).toULongLong(nullptr, 16);
            // A return address lies after the call, hence strictly above the start. The 1024 bytes
            // are an assumed upper bound for this tiny function: with a start of 0x1000, 0x1001 to
            // 0x13ff match.
            found = found || (at > start && at < start + 1024);
        }
        QVERIFY2(found, qPrintable(trace));
    }
};

QTEST_MAIN(TestCoreInput)
#include "tst_core_input.moc"
