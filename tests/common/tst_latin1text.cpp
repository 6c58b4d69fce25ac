// The database's character set and its upper-casing, checked against what Firebird's UPPER
// gives for ISO8859_1.

#include "common/Latin1Text.h"

#include <QTest>

class TestLatin1Text : public QObject
{
    Q_OBJECT

private slots:
    void upper_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("capitals");
        QTest::newRow("ascii") << QStringLiteral("a100-zZ") << QStringLiteral("A100-ZZ");
        QTest::newRow("umlauts") << QString::fromUtf8("äöü") << QString::fromUtf8("ÄÖÜ");
        // ß has no single capital in Latin-1, so it is left as it is.
        QTest::newRow("sharp s stays") << QString::fromUtf8("straße") << QString::fromUtf8("STRAßE");
        // The capitals of µ and ÿ lie outside Latin-1, so both stay lower case.
        QTest::newRow("micro and y diaeresis stay") << QString::fromUtf8("µÿ") << QString::fromUtf8("µÿ");
        QTest::newRow("accents and thorn") << QString::fromUtf8("àéþ") << QString::fromUtf8("ÀÉÞ");
        // ÷ and × sit among the letters' codes but are no letters, so upper leaves them.
        QTest::newRow("division sign stays") << QString::fromUtf8("÷×") << QString::fromUtf8("÷×");
    }
    void upper()
    {
        QFETCH(QString, text);
        QFETCH(QString, capitals);
        QCOMPARE(Latin1Text::upper(text), capitals);
    }

    void storable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("latin 1") << QString::fromUtf8("Grüße ÿ ½") << QString::fromUtf8("Grüße ÿ ½");
        // Characters beyond Latin-1 are dropped while the spaces around them stay, hence the two
        // trailing spaces.
        QTest::newRow("euro and omega") << QString::fromUtf8("20 € Ω") << QStringLiteral("20  ");
        // The emoji, a surrogate pair in QString, goes as a whole, leaving no half behind.
        QTest::newRow("beyond the basic plane") << QString::fromUtf8("a😀b") << QStringLiteral("ab");
    }
    void storable()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QCOMPARE(Latin1Text::storableOnly(text), kept);
        // isStorable is expected true exactly when storableOnly would drop nothing.
        QCOMPARE(Latin1Text::isStorable(text), kept == text);
    }
};

QTEST_MAIN(TestLatin1Text)
#include "tst_latin1text.moc"
