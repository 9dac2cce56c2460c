// The rules of the account forms: e-mail addresses, the checklist of a new password, and the
// webmail domains that get the delivery notice.
#include "core/utils/email_validation.h"
#include "features/auth/account_rules.h"

#include <QtTest>

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once per row.
// The column names and types must match the QFETCH lines, or the test stops.
class TestAccountRules : public QObject {
    Q_OBJECT
private slots:
    void emailAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "demo@halvix.test" << true;
        QTest::newRow("capitals kept") << "Demo.User@Halvix.Test" << true;
        QTest::newRow("marks in local part") << "a.b+c!#$%&'*/=?^_`{|}~-@x.io" << true;
        // A host needs no dot: one label is enough.
        QTest::newRow("single-label host") << "user@localhost" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no at sign") << "demo.halvix.test" << false;
        QTest::newRow("two at signs") << "a@b@c.test" << false;
        QTest::newRow("blank around") << " demo@halvix.test" << false;
        QTest::newRow("trailing blank") << "demo@halvix.test " << false;
        QTest::newRow("host starts with hyphen") << "a@-x.test" << false;
        QTest::newRow("host ends with hyphen") << "a@x-.test" << false;
        QTest::newRow("empty host label") << "a@x..test" << false;
        // The limit of a host label is 63 characters: this row fails and the next, a character
        // shorter, passes, so the pair pins the bound from both sides.
        QTest::newRow("label of 64") << "a@" + QString(64, 'x') + ".test" << false;
        QTest::newRow("label of 63") << "a@" + QString(63, 'x') + ".test" << true;
        QTest::newRow("non-ASCII") << "jos\u00e9@x.test" << false;
    }
    void emailAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(EmailValidation::isValidEmail(address), valid);
    }

    // Each row: the password and which of the six checklist rules it meets, in order
    // (length, upper, lower, digit, mark, no outer blanks).
    void passwordChecklist_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("met");
        QTest::addColumn<bool>("valid");
        QTest::newRow("all rules") << "Halvix-Demo-2026!" << "111111" << true;
        // The empty password has no blanks at its ends, so the last rule alone is met.
        QTest::newRow("empty") << "" << "000001" << false;
        QTest::newRow("seven characters") << "Ab1!xyz" << "011111" << false;
        QTest::newRow("no capital") << "halvix#2026x" << "101111" << false;
        QTest::newRow("no small letter") << "HALVIX#2026X" << "110111" << false;
        QTest::newRow("no digit") << "Halvix#Demo" << "111011" << false;
        // This is also why the first row needs its exclamation mark: its hyphens would not meet
        // the mark rule.
        QTest::newRow("hyphen is no mark of the rule") << "Halvix-2026x" << "111101" << false;
        QTest::newRow("double quote is a mark") << "Halvix\"2026" << "111111" << true;
        // Length counts without the blanks, but a new password may not have them at all:
        // sign-in trims what is typed, so it could never be used.
        QTest::newRow("blanks around") << "  Halvix#2026  " << "111110" << false;
        // Eleven characters as typed but five once trimmed, so the leading 0 shows that the length
        // is taken from the trimmed text.
        QTest::newRow("short once trimmed") << "   Ab1!x   " << "011110" << false;
        QTest::newRow("inner blank is fine") << "Halvix 2026!" << "111111" << true;
    }
    void passwordChecklist()
    {
        QFETCH(QString, password);
        QFETCH(QString, met);
        QFETCH(bool, valid);
        const auto rules = AccountRules::creationRules(password);
        // Checked before last(), which needs a non-empty list.
        QCOMPARE(rules.size(), 6);
        QCOMPARE(rules.last().first, AccountRules::kNoOuterBlanks);
        // One character per rule in list order, so a mismatch shows which rule differs: Ab1!xyz
        // gives 011111, where the 0 is the length. Reordering the rules means rewriting the `met`
        // column.
        QString got;
        for (const auto& r : rules)
            got += r.second ? '1' : '0';
        QCOMPARE(got, met);
        // In the table a password is valid exactly when its six characters are all 1.
        QCOMPARE(AccountRules::isNewPasswordValid(password), valid);
    }

    void deliverabilityNotice_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("notice");
        QTest::newRow("outlook") << "me@outlook.com" << true;
        QTest::newRow("hotmail") << "me@hotmail.com" << true;
        QTest::newRow("capitals do not match") << "me@Outlook.com" << false;
        QTest::newRow("other domain") << "me@halvix.test" << false;
        // The whole part after the @ has to match, not just its end.
        QTest::newRow("subdomain of it") << "me@mail.outlook.com" << false;
    }
    void deliverabilityNotice()
    {
        QFETCH(QString, address);
        QFETCH(bool, notice);
        QCOMPARE(AccountRules::isProblematicEmail(address), notice);
    }
};

// The rules need no window, so a core application is enough. The moc include below is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAccountRules)
#include "tst_account_rules.moc"
