/*
 * A single check that passes once Qt Test builds and starts.
 */
#include <QtTest>

class tst_smoke : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void builds() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(tst_smoke)
#include "tst_smoke.moc"
