// Input that no key column can hold, characters outside the database's character set, keys
// typed with trailing blanks, pasted text and remarks: the employee always gets the terminal's
// own answer, and nothing typed makes a booking fail.

#include "support/DialogueFixture.h"

#include "app/InputEdit.h"
#include "booking/DM.h"
#include "dialogs/KeySearch.h"
#include "dialogs/fMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

QVariant at(int hour, int minute)
{
    return QDateTime(QDate::currentDate(), QTime(hour, minute));
}

const QString kEmployeeInvalid = QString::fromUtf8("Personalnummer ungültig !");
const QString kActivityInvalid = QString::fromUtf8("Tätigkeitsnummer ungültig!");
const QString kOrderInvalid = QStringLiteral("Auftragsnummer ungültig");

// An employee at work since 07:00, reporting at 11:30; activities of each kind, an order and
// an offer.
void prepare(TDialogueFixture &f)
{
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(7, 0));
    f.addShiftPlan(QStringLiteral("4711"));
    f.addActivity(QStringLiteral("20"), QStringLiteral("P"));
    f.addActivity(QStringLiteral("30"), QStringLiteral("O"));
    f.addActivity(QStringLiteral("40"), QStringLiteral("I"));
    f.addOrder(QStringLiteral("O100"), QStringLiteral("A100"));
    TDialogueFixture::setNow(TDialogueFixture::today(11, 30));
}

// The inputs that lead from question 1 to the given question.
QStringList pathTo(int question)
{
    switch (question) {
    case quTaetigkeit:
        return {QStringLiteral("4711")};
    case quAuftrag:
        return {QStringLiteral("4711"), QStringLiteral("20")};
    case quWeitererAuftrag:
        return {QStringLiteral("4711"), QStringLiteral("20"), QStringLiteral("A100"), QStringLiteral("WEIT.AUFT.S")};
    case quOffert:
        return {QStringLiteral("4711"), QStringLiteral("30")};
    case quWeiteresOffert:
        return {QStringLiteral("4711"), QStringLiteral("30"), QStringLiteral("O100"), QStringLiteral("WEIT.AUFT.S")};
    default:
        return {};
    }
}

// Key events with their text, as a keyboard layout gives them; QTest::keyClicks only knows
// Latin-1.
void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

class TNoSearch : public IKeySearch
{
public:
    bool GetKey(QString &) override { return false; }
};

// The real free-text dialog answers the dialogue's request for the remark, typed into as the
// employee types.
void typeRemark(TDialogueFixture &f, std::function<void(TFrmMemo &memo)> typing)
{
    f.terminal->editText = [typing](QString &text) {
        TNoSearch none;
        TFrmMemo memo(none, none, none, none);
        // Runs from the dialog's own loop, once it is up.
        QTimer::singleShot(0, &memo, [&memo, &typing] {
            typing(memo);
            memo.Button1->click();
        });
        memo.GetMemo(text);
    };
}

QVariantList bookings(TDialogueFixture &f)
{
    const QList<QVariantList> rows =
        f.db.rows(QStringLiteral("select ZEMINUMM || '|' || coalesce(ZETARMTAT, '') || '|' || "
                                 "coalesce(cast(ZEBEMER as varchar(200)), '') from ZEITERFA"));
    QVariantList result;
    for (const QVariantList &row : rows)
        result << row.value(0);
    return result;
}

} // namespace

class TestDialogueInput : public QObject
{
    Q_OBJECT

private slots:
    void impossibleKeys_data();
    void impossibleKeys();
    void trailingBlanks();
    void remarkWithUnstorableCharacters();
    void unstorableTextRefusedByDataLayer();
    void blankRemarkCountsAsEmpty();
    void pasteObeysTypingRules_data();
    void pasteObeysTypingRules();
    void typing_data();
    void typing();
};

// Values that no key column can hold are not found, without a database error, at every
// question that looks a key up.
void TestDialogueInput::impossibleKeys_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");

    const std::pair<int, QString> questions[] = {
        {quPersonalnummer, kEmployeeInvalid}, {quTaetigkeit, kActivityInvalid},
        {quAuftrag, kOrderInvalid},           {quWeitererAuftrag, kOrderInvalid},
        {quOffert, kOrderInvalid},            {quWeiteresOffert, kOrderInvalid},
    };
    const std::pair<const char *, QString> inputs[] = {
        {"keypad +", QStringLiteral("+")},
        {"keypad /", QStringLiteral("/")},
        {"command label", QStringLiteral("ARBBEGEIN.S")},
        {"13 keypad digits", QStringLiteral("1234567890123")},
        {"euro sign", QString::fromUtf8("20€")},
        {"omega", QString::fromUtf8("Ω")},
    };
    for (const auto &[question, message] : questions) {
        for (const auto &[name, input] : inputs)
            QTest::addRow("question %d, %s", question, name) << question << input << message;
    }
}

void TestDialogueInput::impossibleKeys()
{
    QFETCH(int, question);
    QFETCH(QString, input);
    QFETCH(QString, message);

    TDialogueFixture f;
    prepare(f);
    for (const QString &step : pathTo(question))
        f.enter(step);
    QCOMPARE(f.state(), question);

    // Typed input would lose the characters the field refuses; the scanner's text arrives whole.
    f.enter(input);
    QCOMPARE(f.message(), message);
    QCOMPARE(f.state(), question);
    QVERIFY2(f.boxes().isEmpty(), qPrintable(f.boxes().value(0).second));
    if (question == quPersonalnummer) {
        QVERIFY(f.terminal->idleTimerActive);
        QVERIFY(!f.dm().tbMitarbei.isOpen());
    }
    QVERIFY(bookings(f).isEmpty());
}

// A key typed with a trailing blank is found, as the database ignores the blank, and
// everything written goes under the key as stored.
void TestDialogueInput::trailingBlanks()
{
    TDialogueFixture f;
    prepare(f);
    f.enter(QStringLiteral("4711 "));
    QCOMPARE(f.state(), int(quTaetigkeit));
    f.enter(QStringLiteral("40 "));
    QCOMPARE(f.state(), int(quAbschluss));
    QCOMPARE(f.fields().mit, QStringLiteral("4711"));
    QCOMPARE(f.fields().tat, QStringLiteral("40"));
    f.click(TAnswerButton::Ja);
    QCOMPARE(f.message(), QString());
    QCOMPARE(bookings(f), QVariantList{QStringLiteral("4711|40|")});
    QCOMPARE(f.db.scalar(QStringLiteral("select count(*) from MITARBEI where MITATSTART = ?"),
                         {QDateTime(QDate::currentDate(), QTime(11, 30))})
                 .toInt(),
             1);
}

// A remark typed with characters outside the character set is booked without them.
void TestDialogueInput::remarkWithUnstorableCharacters()
{
    TDialogueFixture f;
    prepare(f);
    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("40"));
    typeRemark(f, [](TFrmMemo &memo) { type(memo.Memo1, QString::fromUtf8("Material 20 € gekauft, Ω geprüft")); });
    f.click(TAnswerButton::Text);
    QCOMPARE(f.fields().ZeiterfaMemo, QString::fromUtf8("Material 20  gekauft,  geprüft"));
    f.click(TAnswerButton::Ja);
    QCOMPARE(f.message(), QString());
    QVERIFY2(f.boxes().isEmpty(), qPrintable(f.boxes().value(0).second));
    QCOMPARE(bookings(f), QVariantList{QString::fromUtf8("4711|40|Material 20  gekauft,  geprüft")});
}

// Should such a character reach a statement all the same, the data layer refuses it in German
// before the server does in English.
void TestDialogueInput::unstorableTextRefusedByDataLayer()
{
    TDialogueFixture f;
    prepare(f);
    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("40"));
    f.terminal->editText = [](QString &text) { text = QString::fromUtf8("20 €"); };
    f.click(TAnswerButton::Text);
    f.click(TAnswerButton::Ja);
    QStringList shown{f.message()};
    for (const auto &box : f.boxes())
        shown << box.second;
    QVERIFY2(shown.join(u'\n').contains(QString::fromUtf8("Das Zeichen \u201e€\u201c kann nicht gespeichert werden.")),
             qPrintable(shown.join(u'\n')));
    QVERIFY(!shown.join(u'\n').contains(QStringLiteral("transliterate")));
}

// A remark of nothing but blanks and line breaks is no text: a time-and-material activity
// still asks for one.
void TestDialogueInput::blankRemarkCountsAsEmpty()
{
    TDialogueFixture f;
    prepare(f);
    f.addActivity(QStringLiteral("50"), QStringLiteral("R"));
    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("50"));
    f.enter(QStringLiteral("A100"));
    typeRemark(f, [](TFrmMemo &memo) {
        QTest::keyClicks(memo.Memo1, QStringLiteral("  "));
        QTest::keyClick(memo.Memo1, Qt::Key_Return);
        QTest::keyClick(memo.Memo1, Qt::Key_Return);
    });
    f.click(TAnswerButton::Text);
    QCOMPARE(f.fields().ZeiterfaMemo, QString());
    f.click(TAnswerButton::Ja);
    QCOMPARE(f.message(), QString::fromUtf8("Bei Regietätigkeiten muss ein Text eingegeben werden!"));
    QCOMPARE(f.state(), int(quAbschluss));
    QVERIFY(bookings(f).isEmpty());
}

void TestDialogueInput::pasteObeysTypingRules_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");

    QTest::newRow("capitals") << QString() << QString::fromUtf8("a100ä") << QString::fromUtf8("A100Ä");
    QTest::newRow("sharp s stays") << QString() << QString::fromUtf8("weiß") << QString::fromUtf8("WEIß");
    QTest::newRow("at most twelve") << QString() << QStringLiteral("12345678901234") << QStringLiteral("123456789012");
    QTest::newRow("fills up to twelve") << QStringLiteral("1234567890") << QStringLiteral("ABC")
                                        << QStringLiteral("1234567890AB");
    QTest::newRow("unstorable refused") << QString() << QString::fromUtf8("20€Ω1") << QStringLiteral("201");
    QTest::newRow("line break refused") << QString() << QStringLiteral("47\n11") << QStringLiteral("4711");
}

void TestDialogueInput::pasteObeysTypingRules()
{
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, after);

    TInputEdit field(QString{});
    TInputEdit *edit = &field;
    edit->setText(before);
    edit->setCursorPosition(int(before.size()));
    QApplication::clipboard()->setText(pasted);
    edit->paste();
    QCOMPARE(edit->text(), after);

    // Typing obeys the same rules.
    edit->clear();
    type(edit, QString::fromUtf8("weiß€"));
    QCOMPARE(edit->text(), QString::fromUtf8("WEIß"));
}

void TestDialogueInput::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("letters become capitals") << "a100" << "A100";
    QTest::newRow("comma deletes the character before") << "47,1" << "41";
    QTest::newRow("comma on an empty field") << ",5" << "5";
    QTest::newRow("thirteenth character refused") << "0000004711-MX" << "0000004711-M";
}

void TestDialogueInput::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    TInputEdit edit(QString{});
    QTest::keyClicks(&edit, keys);
    QCOMPARE(edit.text(), text);
    // Text the program puts into the field is taken whole.
    edit.setText(QStringLiteral("ABCDEFGHIJKLMN"));
    QCOMPARE(edit.text(), QStringLiteral("ABCDEFGHIJKLMN"));
}

QTEST_MAIN(TestDialogueInput)
#include "tst_dialogue_input.moc"
