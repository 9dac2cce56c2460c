/*
 * Checks the way an error takes from the core's answer to the text a user sees. checkAPIError
 * turns an answer with an error member into a PlatformError, and toFailure turns an exception into
 * a Failure holding the detail and either a catalogue key, the exception's own words or nothing.
 * decodeUserResponse is the path for account records, which arrive as base64 of a protobuf
 * message. The root log printer is shared by the process, so the tests that look at the log
 * install a fresh recorder before the call they check.
 */
#include "core/common/app_assets.h"
#include "core/localization/localization.h"
#include "core/services/logging/logger.h"
#include "halvix/api_check.h"
#include "halvix/errors.h"
#include "halvix/failures.h"
#include "support/test_support.h"

#include <QtTest>
#include <nlohmann/json.hpp>

namespace {
// Keeps the message of each log record in order of arrival and drops the rest of the record. The
// test holds a shared pointer of its own, so it can read `lines` after handing the printer to the
// logger.
class RecordingPrinter : public LogPrinter {
public:
    void print(const LogRecord& r) override { lines << r.message; }
    QStringList lines;
};
} // namespace

class TestFailures : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a message of the core with the catalogue key expected for it. Known fragments
    // are found inside longer messages, so where two fragments could match, the order in which
    // they are tried decides; several rows below exist to hold that order.
    void platformErrorMessages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("proxy_error with more words") << "proxy_error: dial tcp timeout" << "proxy_error";
        QTest::newRow("not setup") << "failed: VPN client not setup" << "vpn_client_not_setup";
        // The same key as the row above: the match ignores case.
        QTest::newRow("not setup in capitals") << "VPN CLIENT NOT SETUP" << "vpn_client_not_setup";
        // Both fragments are present and invalid_code even stands first in the text, yet
        // user_not_found wins: the order of the table counts, not the position in the message.
        QTest::newRow("row 3 before row 4") << "invalid_code and user_not_found" << "user_not_found";
        QTest::newRow("invalid_code") << "invalid_code" << "invalid_code";
        QTest::newRow("recovery") << "recovery_not_found" << "recovery_not_found";
        QTest::newRow("link code") << "x wrong-link-code" << "wrong_link_code";
        QTest::newRow("difficulties") << "we_are_experiencing_technical_difficulties"
                                      << "we_are_experiencing_technical_difficulties";
        // The blank after "salt" belongs to the fragment. This message has one before "(x)"; the
        // next row ends at "salt" and falls through to the general error.
        QTest::newRow("verifier with blank") << "unexpected status 400 body missing verifier or salt (x)"
                                             << "user_not_found";
        QTest::newRow("verifier without blank") << "unexpected status 400 body missing verifier or salt"
                                                << "error_occurred";
        QTest::newRow("user exists") << "user already exists" << "signup_error_user_exists";
        QTest::newRow("legacy exists") << "user with this legacy user ID already exists"
                                       << "signup_error_user_exists";
        QTest::newRow("sending code") << "err_while_sending_code" << "err_while_sending_code";
        QTest::newRow("wrong code") << "error-wrong-code" << "invalid_code";
        // Without the angle brackets the fragment is not recognised; the next row has them and
        // leads to invalid_code.
        QTest::newRow("not verified needs brackets") << "error-email-not-verified" << "error_occurred";
        QTest::newRow("not verified") << "<error-email-not-verified>" << "invalid_code";
        QTest::newRow("unknown") << "something else" << "error_occurred";
        // The simulated core's own answers, as a real service words them.
        QTest::newRow("wrong password") << "The email or password is not correct." << "wrong_email_or_password";
        QTest::newRow("bad address") << "invalid email address" << "invalid_email";
        // This message begins with the whole text of the "no session" row, so the longer fragment
        // has to be tried first or the user would be told not_signed_in.
        QTest::newRow("provider session") << "not signed in to the provider" << "provider_sign_in_needed";
        QTest::newRow("no session") << "not signed in" << "not_signed_in";
        QTest::newRow("device") << "device not found" << "device_not_found";
        QTest::newRow("expired code") << "code_expired" << "code_expired";
        QTest::newRow("spent code") << "too_many_attempts" << "code_too_many_attempts";
        QTest::newRow("identity provider") << "unknown identity provider" << "sign_in_provider_unsupported";
        QTest::newRow("provider page") << "The provider's sign-in page cannot be reached" << "sign_in_page_unreachable";
        QTest::newRow("sign-in page") << "The sign-in page cannot be reached" << "sign_in_page_unreachable";
        QTest::newRow("token") << "The sign-in token is not valid" << "sign_in_token_invalid";
        // The core may send this sentence with each word capitalised; the key must still be found.
        QTest::newRow("billing, title-cased")
            << "Your Digitalocean Account Is Not Active: Add A Payment Method To Continue"
            << "provider_account_not_active";
        QTest::newRow("account choice") << "unknown provider account" << "provider_choice_invalid";
        QTest::newRow("project first") << "choose a project first" << "provider_choice_invalid";
        QTest::newRow("region") << "unknown region" << "provider_choice_invalid";
        QTest::newRow("name") << "A server name is required" << "server_name_required";
        QTest::newRow("running") << "a deployment is already running" << "deployment_already_running";
        QTest::newRow("not running") << "no deployment is running" << "no_deployment_running";
        // Shares its beginning with the next row. The capacity case must be tried before the
        // general "Droplet creation failed", otherwise it would end as deployment_failed.
        QTest::newRow("capacity") << "Droplet creation failed: the region has no free capacity" << "region_no_capacity";
        QTest::newRow("droplet") << "Droplet creation failed: quota" << "deployment_failed";
        // The three access key rows have the same opening words, so the part after the colon has
        // to choose the key.
        QTest::newRow("key address")
            << "Invalid access key: the server address must be an IPv4 address such as 203.0.113.7"
            << "invalid_access_key_address";
        QTest::newRow("key port") << "Invalid access key: the port must be a number from 1 to 65535"
                                  << "invalid_access_key_port";
        QTest::newRow("key token") << "Invalid access key: the token is missing" << "invalid_access_key_token";
        // The address and port are part of the message, so a comparison of the whole text could
        // not work here.
        QTest::newRow("unreachable") << "The server at 203.0.113.7:8443 cannot be reached" << "server_unreachable";
        QTest::newRow("alias") << "An alias is required for an invitation" << "invitation_alias_required";
        QTest::newRow("owner") << "Only the owner of this server can invite others" << "invitation_owner_only";
        QTest::newRow("not a link") << "This is not a private-server invitation link" << "invitation_not_valid";
        QTest::newRow("changed link") << "This invitation is not valid: it was changed or not issued by this server"
                                      << "invitation_not_valid";
        QTest::newRow("old link") << "This invitation has expired; ask the server's owner for a new link"
                                  << "invitation_expired";
        QTest::newRow("location") << "location_not_found" << "location_not_found";
        QTest::newRow("private server") << "private_server_not_found" << "private_server_not_found";
        QTest::newRow("report") << "report_not_saved" << "report_not_saved";
    }

    void platformErrorMessages()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // Declared first, so the test's own directories are in place before the logger and the
        // lookup are used. Locals are destroyed in reverse order, so it also goes last.
        TestEnvironment env;
        auto printer = std::make_shared<RecordingPrinter>();
        setRootLogPrinter(printer);
        // The message is passed as the code too, so the check of `error` below holds whichever of
        // the two the detail is built from.
        const Failure f = toFailure(PlatformError(message, message));
        QCOMPARE(f.localizedErrorMessage, shown);
        QVERIFY(f.error.contains(message));
        // An error without a text of its own keeps its detail in the log only.
        QCOMPARE(printer->lines.join('\n').contains(message), shown == "error_occurred");
        // Every text the table leads to exists in the catalogues (each language has every
        // English text, which the catalogue test checks).
        const auto english = Localization::fromAssetDirectory(AppAssets::directory()).value("en-US");
        // A key missing from the catalogue would leave the user without a readable text, so a new
        // row in the table needs its English entry as well.
        QVERIFY2(english.contains(shown), qPrintable(shown));
    }

    void otherKinds()
    {
        // A platform error without a message gives an empty text, not the general error_occurred.
        QCOMPARE(toFailure(PlatformError("code", std::nullopt)).localizedErrorMessage, QString());
        // A StateError and a HalvixException show their own words unchanged, while the TypeError
        // below is replaced by the general text.
        QCOMPARE(toFailure(StateError("not now")).localizedErrorMessage, QString("not now"));
        QCOMPARE(toFailure(HalvixException("FormatException: bad")).localizedErrorMessage,
                 QString("FormatException: bad"));
        QCOMPARE(toFailure(TypeError("x")).localizedErrorMessage, QString("error_occurred"));
        // A thrown value that is no exception class, here an int, must still end in the general
        // text instead of escaping.
        QCOMPARE(localizedDescription(std::make_exception_ptr(42)), QString("error_occurred"));
        QCOMPARE(failureText(Failure{"e", "m"}), QString("Failure(error: e, localizedErrorMessage: m)"));
    }

    void resultCheck_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("code"); // empty: passes
        QTest::newRow("true") << "true" << "";
        // This text and "done" below are not JSON at all; an answer that cannot be read as an
        // object counts as a success.
        QTest::newRow("ok") << "ok" << "";
        QTest::newRow("plain word") << "done" << "";
        // The word error is an element here, not a member of an object, so the answer passes.
        QTest::newRow("array") << R"(["error"])" << "";
        QTest::newRow("object without error") << R"({"status":"x"})" << "";
        QTest::newRow("error text") << R"({"error":"user_not_found"})" << "user_not_found";
        // The presence of the member decides, not its value: null is an error too, with the text
        // "null". An error that is no text, as in the next row, is given as compact JSON.
        QTest::newRow("error null") << R"({"error":null})" << "null";
        QTest::newRow("error object") << R"({"error":{"a":1}})" << R"({"a":1})";
    }

    void resultCheck()
    {
        QFETCH(QString, answer);
        QFETCH(QString, code);
        TestEnvironment env;
        auto printer = std::make_shared<RecordingPrinter>();
        setRootLogPrinter(printer);
        // Both outcomes are checked: if nothing is thrown the expected code must be empty, and if
        // something is thrown its code must equal the expected one, which fails for a row that
        // should pass.
        try {
            checkAPIError(answer);
            QVERIFY(code.isEmpty());
        } catch (const PlatformError& e) {
            QCOMPARE(e.code(), code);
            QCOMPARE(e.message().value_or("<none>"), code);
            // Compares the whole list, so exactly one line may be logged for the error.
            QCOMPARE(printer->lines, QStringList{"API Error: " + code});
        }
    }

    void accountRecordDecoding()
    {
        // Empty bytes are a valid, empty record.
        const UserResponse empty = decodeUserResponse("");
        // Fields that were not sent read as their protobuf defaults: false, empty text and no
        // devices. Reading through the unset user data is allowed and gives an empty email.
        QVERIFY(!empty.success());
        QCOMPARE(empty.legacyuserdata().email(), std::string());
        QCOMPARE(empty.devices_size(), 0);

        // A round trip: the record is filled, serialized, put in base64 as the core would send it,
        // and decoded again.
        UserResponse r;
        r.set_success(true);
        r.mutable_legacyuserdata()->set_email("a@b.c");
        r.add_devices()->set_name("laptop");
        const std::string bytes = r.SerializeAsString();
        const UserResponse back =
            decodeUserResponse(QString::fromLatin1(QByteArray::fromStdString(bytes).toBase64()));
        QVERIFY(back.success());
        QCOMPARE(back.legacyuserdata().email(), std::string("a@b.c"));
        QCOMPARE(back.devices(0).name(), std::string("laptop"));

        // The core can answer with an error object in place of a record, so the decoder has to
        // notice it and throw instead of treating the text as base64.
        QVERIFY_THROWS_EXCEPTION(HalvixException, decodeUserResponse(R"({"error":"user_not_found"})"));
        // Valid base64 of bytes that are no valid encoding (a truncated length-delimited field).
        QVERIFY_THROWS_EXCEPTION(HalvixException, decodeUserResponse(QByteArray("\x32\x05" "ab").toBase64()));
    }

    void accountRecordFields()
    {
        // The flag the core sets on success is field 5.
        UserResponse flagged;
        // A protobuf tag is the field number times 8 plus the wire type: 0x28 is 40, field 5 as a
        // varint, and the byte after it is the value 1.
        QVERIFY(flagged.ParseFromArray("\x28\x01", 2));
        QVERIFY(flagged.success());
        // The full type name includes the package of the schema, so these three lines fail if a
        // package is added or a message is renamed or moved.
        QCOMPARE(UserResponse().GetTypeName(), std::string("UserResponse"));
        QCOMPARE(UserResponse::UserData().GetTypeName(), std::string("UserResponse.UserData"));
        QCOMPARE(UserResponse::Device().GetTypeName(), std::string("UserResponse.Device"));
        // A value in a retired field number parses and is never read.
        const QByteArray retired("\x22\x03old\x32\x01x", 8); // UserData: field 4 "old", field 6 "x"
        // The tags 0x22 and 0x32 are fields 4 and 6, each followed by a length and its bytes,
        // eight bytes together. The email comes from field 6, so giving number 4 a new meaning
        // would make old data show up in it.
        UserResponse::UserData data;
        QVERIFY(data.ParseFromArray(retired.constData(), int(retired.size())));
        QCOMPARE(data.email(), std::string("x"));
    }
};

QTEST_MAIN(TestFailures)
#include "tst_failures.moc"
