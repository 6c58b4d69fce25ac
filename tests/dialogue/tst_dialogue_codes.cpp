// Splitting inputs into value and suffix, the keypad aliases and the suffix each question
// accepts, without a window.

#include "dialogue/InputCode.h"

#include <QTest>

// Both groups are data-driven: parse checks the value and suffix split, and fitsState checks
// whether a parsed code is accepted by a question number.
class TestDialogueCodes : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void fitsState_data();
    void fitsState();
};

void TestDialogueCodes::parse_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("value code") << "0000004711-M" << "0000004711" << "-M";
    // Padding around the value is trimmed, and the suffix starts at the first "-" or "+" after it.
    QTest::newRow("value code padded with blanks") << "4711      -M" << "4711" << "-M";
    QTest::newRow("value code padded both sides") << "  A100    -A" << "A100" << "-A";
    QTest::newRow("control characters trimmed") << "\t4711\r    -M" << "4711" << "-M";
    // A code ending in "S" keeps its whole text as the value, with "S" as the suffix.
    QTest::newRow("command code kept whole") << "STORNO....S" << "STORNO....S" << "S";
    QTest::newRow("short value code") << "07        +" << "07" << "+";
    // Digits beyond ten become the suffix: "123456789012" gives "1234567890" and "12".
    QTest::newRow("twelve typed digits") << "123456789012" << "1234567890" << "12";
    QTest::newRow("eleven typed digits") << "12345678901" << "1234567890" << "1";
    // Text without a suffix keeps its blanks.
    QTest::newRow("typed input unchanged") << " 4711 " << " 4711 " << "";
    // Only a single-character input maps to a command code.
    QTest::newRow("alias plus") << "+" << "JA........S" << "";
    QTest::newRow("alias minus") << "-" << "NEIN......S" << "";
    QTest::newRow("alias slash") << "/" << "TATENDE...S" << "";
    QTest::newRow("alias star") << "*" << "WEIT.AUFT.S" << "";
    QTest::newRow("no alias for longer input") << "++" << "++" << "";
    QTest::newRow("empty") << "" << "" << "";
}

void TestDialogueCodes::parse()
{
    QFETCH(QString, input);
    QFETCH(QString, value);
    QFETCH(QString, suffix);

    const TInputCode code = TInputCode::parse(input);
    QCOMPARE(code.value(), value);
    QCOMPARE(code.suffix(), suffix);
}

void TestDialogueCodes::fitsState_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("fits");

    QTest::newRow("personnel number in 1") << "4711      -M" << 1 << true;
    QTest::newRow("activity code in 1") << "4711      -T" << 1 << false;
    QTest::newRow("activity code in 3") << "20        -T" << 3 << true;
    QTest::newRow("order code in 4") << "A100      -A" << 4 << true;
    QTest::newRow("order code in 8") << "A100      -A" << 8 << true;
    // The "-O" suffix is accepted in 15 and 16 but not in 4.
    QTest::newRow("offer code in 4") << "O100      -O" << 4 << false;
    QTest::newRow("offer code in 15") << "O100      -O" << 15 << true;
    QTest::newRow("offer code in 16") << "O100      -O" << 16 << true;
    QTest::newRow("number code in 5") << "07        +" << 5 << true;
    QTest::newRow("number code in 14") << "07        +" << 14 << true;
    // Question 5 takes "+" but not a two-character suffix such as "-T".
    QTest::newRow("two-character suffix in 5") << "07        -T" << 5 << false;
    QTest::newRow("number code in 3") << "07        +" << 3 << false;
    // Questions 2, 7, 9 and 12 accept any suffix.
    QTest::newRow("any suffix in 2") << "4711      -M" << 2 << true;
    QTest::newRow("any suffix in 7") << "A100      -A" << 7 << true;
    QTest::newRow("any suffix in 9") << "4711      -M" << 9 << true;
    QTest::newRow("any suffix in 12") << "4711      -M" << 12 << true;
    QTest::newRow("command code in 1") << "STORNO....S" << 1 << true;
    QTest::newRow("command code in 5") << "JA........S" << 5 << true;
    QTest::newRow("typed in 1") << "4711" << 1 << true;
    QTest::newRow("typed in 14") << "07" << 14 << true;
    // "000000471100" splits into "0000004711" and "00", and that suffix does not fit question 1;
    // the eleven-digit case splits off "0".
    QTest::newRow("twelve typed digits in 1") << "000000471100" << 1 << false;
    QTest::newRow("eleven typed digits in 1") << "00000047110" << 1 << false;
}

void TestDialogueCodes::fitsState()
{
    QFETCH(QString, input);
    QFETCH(int, state);
    QFETCH(bool, fits);

    QCOMPARE(TInputCode::parse(input).fitsState(state), fits);
}

QTEST_GUILESS_MAIN(TestDialogueCodes)
#include "tst_dialogue_codes.moc"
