// Password records, character rules and time stamps of the local accounts.
#include "screens/COMPTE_M/AccountRules.h"
#include "screens/COMPTE_M/PasswordRecord.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <ctime>

using namespace accounts;

namespace
{

// Local time of the process for the life of the scope.
class TimeZone
{
public:
    // Both members are read before qputenv() replaces the variable. m_had is needed because
    // qgetenv() gives an empty array for an unset TZ as well as for an empty one.
    explicit TimeZone(const char *tz) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~TimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// setTimeSpec() relabels the parsed date and time as UTC without converting them, so the expected
// seconds do not depend on the zone of the machine.
qint64 utc(const char *text)
{
    QDateTime d = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    d.setTimeSpec(Qt::UTC);
    return d.toSecsSinceEpoch();
}

// The script gets the record on the first line of its input and the password after it; closing the
// channel marks the end. The exit code counts only after a normal exit, so both are tested.
bool referenceVerifies(const QString &record, const QString &password)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral(ZYV_SOURCE_DIR "/tests/compte/argon2_check.py")});
    p.write(record.toLatin1() + '\n' + password.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class tst_account_rules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void characterRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("letters");
        QTest::addColumn<bool>("digits");
        QTest::newRow("ascii letters") << "abcdefgh" << 8 << true << false;
        QTest::newRow("accented letters") << "éàçÉèœ" << 6 << true << false;
        // Both letters lie outside the basic plane: the QString holds 4 UTF-16 units, yet the
        // length is 2.
        QTest::newRow("mathematical bold letter") << QString::fromUtf8("𝐀𝐁") << 2 << true << false;
        QTest::newRow("ascii digits") << "12345678" << 8 << false << true;
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("٣٤٥") << 3 << false << true;
        QTest::newRow("letters and digits") << "abc123" << 6 << false << false;
        QTest::newRow("blank") << "abc def" << 7 << false << false;
        QTest::newRow("punctuation") << "abc,def" << 7 << false << false;
        QTest::newRow("emoji counts one") << QString::fromUtf8("abcdef😀") << 7 << false << false;
        QTest::newRow("empty") << "" << 0 << false << false;
    }
    void characterRules()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(bool, letters);
        QFETCH(bool, digits);
        QCOMPARE(codePointLength(text), length);
        QCOMPARE(lettersOnly(text), letters);
        QCOMPARE(digitsOnly(text), digits);
        // The rule means all letters or all digits, not a mixture: "abc123" is false here, which
        // is why such a password passes the checks that refuse one kind alone.
        QCOMPARE(lettersOrDigitsOnly(text), letters || digits);
    }

    void recordsAreSaltedArgon2id()
    {
        const QString password = QString::fromUtf8("Mot dé passe 1😀");
        const QString a = makeRecord(password);
        const QString b = makeRecord(password);
        // Without padding, 22 base64 characters hold a 16-byte salt and 43 hold a 32-byte hash.
        const QRegularExpression form(
            QStringLiteral("^\\$argon2id\\$v=19\\$m=19456,t=2,p=1\\$[A-Za-z0-9+/]{22}\\$[A-Za-z0-9+/]{43}$"));
        QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
        QVERIFY(a != b);
        // The record starts with '$', so section 0 is empty and section 4 is the salt.
        QVERIFY(a.section('$', 4, 4) != b.section('$', 4, 4));
        QVERIFY(isRecord(a));
        QVERIFY(verify(a, password));
        QVERIFY(!verify(a, password + " "));
        QVERIFY(!verify(a, QString()));
        // A second Argon2 implementation agrees.
        QVERIFY(referenceVerifies(a, password));
        QVERIFY(!referenceVerifies(a, QStringLiteral("autre chose 1")));
    }

    // A stored value that is not in record form is compared as plain text, exact to the case and
    // the trailing blank. A text that begins like a record gets no such comparison, so the damaged
    // one fails even against itself.
    void clearAndMissingValues()
    {
        QVERIFY(verify(QStringLiteral("Clair 123"), QStringLiteral("Clair 123")));
        QVERIFY(!verify(QStringLiteral("Clair 123"), QStringLiteral("clair 123")));
        QVERIFY(!verify(QStringLiteral("Clair 123"), QStringLiteral("Clair 123 ")));
        QVERIFY(!isRecord(QStringLiteral("$argon2i$v=19$m=4096,t=3,p=1$c2FsdA$aGFzaA")));
        // NULL verifies nothing, not even the empty text.
        QVERIFY(!verify(std::nullopt, QString()));
        QVERIFY(!verify(std::nullopt, QStringLiteral("x")));
        // A damaged record verifies nothing.
        QVERIFY(!verify(QStringLiteral("$argon2id$garbage"), QStringLiteral("$argon2id$garbage")));
    }

    void dateaddIsUtcText()
    {
        // The 900 milliseconds are dropped, not rounded up to the next second.
        QCOMPARE(dateaddText(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3, 900), Qt::UTC)),
                 QStringLiteral("07/03/2025 09:05:03"));
        const QDateTime local(QDate(2025, 3, 7), QTime(10, 0, 0), Qt::OffsetFromUTC, 3600);
        QCOMPARE(dateaddText(local), QStringLiteral("07/03/2025 09:00:00"));
    }

    void timestampReadsTheTextAsLocalTime_data()
    {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<QString>("dateadd");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("UTC") << QByteArray("UTC0") << "01/06/2025 10:00:00" << utc("01/06/2025 10:00:00");
        // POSIX zone strings count westwards, so "UTC-1" is one hour ahead of UTC and 10:00 local
        // is 09:00 UTC.
        QTest::newRow("UTC+1") << QByteArray("UTC-1") << "01/06/2025 10:00:00" << utc("01/06/2025 09:00:00");
        QTest::newRow("Paris summer")
            << QByteArray("Europe/Paris") << "01/06/2025 10:00:00" << utc("01/06/2025 08:00:00");
        // 02:30 does not exist on that night: the earlier candidate.
        QTest::newRow("Paris gap") << QByteArray("Europe/Paris") << "31/03/2024 02:30:00"
                                   << utc("31/03/2024 00:30:00");
        // 02:30 happens twice: the first one.
        QTest::newRow("Paris overlap")
            << QByteArray("Europe/Paris") << "27/10/2024 02:30:00" << utc("27/10/2024 00:30:00");
    }
    void timestampReadsTheTextAsLocalTime()
    {
        QFETCH(QByteArray, tz);
        QFETCH(QString, dateadd);
        QFETCH(qint64, expected);
        TimeZone zone(tz.constData());
        QCOMPARE(localSecondsOf(dateadd), std::optional<qint64>(expected));
        // A date that the calendar lacks gives no value, rather than rolling over into March.
        QVERIFY(!localSecondsOf(QStringLiteral("31/02/2025 10:00:00")));
    }
};

QTEST_GUILESS_MAIN(tst_account_rules)
#include "tst_account_rules.moc"
