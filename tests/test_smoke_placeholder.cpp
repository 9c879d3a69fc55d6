/*
 * Runs a single Qt Test case that passes unconditionally.
 */
#include <QtTest>
class Placeholder : public QObject { Q_OBJECT private slots: void ok() { QVERIFY(true); } };
QTEST_MAIN(Placeholder)
#include "test_smoke_placeholder.moc"
