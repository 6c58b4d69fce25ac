/*
 * Tests the memo dialog's reference buttons and how it closes, using real search dialogs on a test
 * database. MemoWithSearches builds the four searches first and passes them to the memo, so each
 * memo button opens a real search. addReference registers a whenShown handler for that search
 * before clicking the button, so the scripted choice runs once the search appears. Each test
 * registers a handler for the memo itself that performs the steps and then clicks Button1 or
 * closes the window. It then calls GetMemo with the starting text and compares the text GetMemo
 * writes back.
 */
#include "Fixture.h"
#include "ModalHelper.h"

#include "dialogs/CQunSearchEdit.h"
#include "dialogs/FSearch.h"
#include "dialogs/SearchGrid.h"
#include "dialogs/fMemo.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The memo with real search dialogs on a test database.
struct MemoWithSearches
{
    // Members are constructed in declaration order, so the four searches exist before memo
    // receives them. Moving the memo field above them would give it objects that are not yet
    // constructed.
    explicit MemoWithSearches(TestDatabase &db)
        : kunde(db.connection()), lieferant(db.connection()), mitarbeiter(db.connection()), offert(db.connection()),
          memo(kunde, lieferant, mitarbeiter, offert)
    {
    }

    // Maps a memo button name to the search it opens. Any name other than the first three,
    // including btOffert, falls through to the offer search.
    TFrmSearch &search(const QString &button)
    {
        if (button == "btKunde")
            return kunde;
        if (button == "btLief")
            return lieferant;
        if (button == "btMit")
            return mitarbeiter;
        return offert;
    }

    TFrmSearchKunde kunde;
    TFrmSearchLieferant lieferant;
    TFrmSearchMitarbeiter mitarbeiter;
    TFrmSearchOffert offert;
    TFrmMemo memo;
};

// Clicks a reference button of the memo and, in its search, selects the row and confirms
// ("ok:ROW"), or cancels ("cancel").
void addReference(MemoWithSearches &m, const QString &button, const QString &inSearch)
{
    // The handler is registered before the click because the search only appears as a result of
    // that click.
    TFrmSearch &search = m.search(button);
    whenShown(&search, [&search, inSearch](QWidget *) {
        if (inSearch.startsWith("ok")) {
            // For "ok:1", section(':', 1) yields "1", so grid row 1 is selected before OK confirms
            // it.
            search.Grid()->selectListRow(inSearch.section(u':', 1).toInt());
            search.btOk->click();
        } else {
            search.btAbbrechen->click();
        }
    });
    // This repeats the name-to-member mapping in search(). If the two disagree, the handler waits
    // on a different dialog from the one the click opens.
    QPushButton *clicked = button == "btKunde" ? m.memo.btKunde
                           : button == "btLief" ? m.memo.btLief
                           : button == "btMit"  ? m.memo.btMit
                                                : m.memo.btOffert;
    clicked->click();
}

} // namespace

class TestMemo : public QObject
{
    Q_OBJECT

private slots:
    // Each step reads "button=action". References are appended as separate CRLF lines in step
    // order. With K10 and K20 in the database, "btKunde=ok:1" adds the K20 line and "btKunde=ok:0"
    // adds the K10 line.
    void references_data()
    {
        QTest::addColumn<QString>("memoIn");
        QTest::addColumn<QStringList>("steps"); // button=action in its search
        QTest::addColumn<QString>("memoOut");
        QTest::newRow("two customers after typed text")
            << "Zeile 1\r\nZeile 2" << QStringList{"btKunde=ok:1", "btKunde=ok:0"}
            << "Zeile 1\r\nZeile 2\r\nKD__K20__\r\nKD__K10__";
        QTest::newRow("each kind") << "" << QStringList{"btLief=ok:0", "btMit=ok:1", "btOffert=ok:0"}
                                   << "LI__L1__\r\nMI__M2__\r\nOF__O1__";
        QTest::newRow("cancelled search changes nothing") << "Text" << QStringList{"btKunde=cancel"} << "Text";
        // When the text already ends in CRLF, the reference goes on that empty last line and no
        // further break is added.
        QTest::newRow("empty last line takes the reference") << "Text\r\n" << QStringList{"btMit=ok:0"}
                                                              << "Text\r\nMI__M1__";
    }
    void references()
    {
        QFETCH(QString, memoIn);
        QFETCH(QStringList, steps);
        QFETCH(QString, memoOut);
        TestDatabase db;
        // Row indexes in the steps refer to these keys in list order. For example, customer row 0
        // is K10 and row 1 is K20, and employee row 1 is M2.
        Fixture::customer(db, "K10", "Alpha");
        Fixture::customer(db, "K20", "Beta");
        Fixture::supplier(db, "L1", "Eisen");
        Fixture::employee(db, "M1", "Maier");
        Fixture::employee(db, "M2", "Huber");
        Fixture::order(db, "O1", "A1", "K10");
        MemoWithSearches m(db);
        whenShown(&m.memo, [&](QWidget *) {
            // The cursor stays at the start: references go to the end all the same.
            m.memo.Memo1->moveCursor(QTextCursor::Start);
            for (const QString &step : steps)
                addReference(m, step.section(u'=', 0, 0), step.section(u'=', 1));
            // Button1 ends the memo so that GetMemo returns. The closingWithoutOk rows expect
            // typed text to be kept only on this path.
            m.memo.Button1->click();
        });
        QString memo = memoIn;
        // GetMemo receives the starting text in memo and writes the edited text back into the same
        // string.
        m.memo.GetMemo(memo);
        QCOMPARE(memo, memoOut);
    }

    // OK on an empty list: the offer search still confirms and adds an empty reference, the
    // supplier search does not confirm and adds nothing.
    void okOnEmptyLists()
    {
        // No fixture rows are added, so every list is empty and row 0 does not exist. The expected
        // OF____ is the offer reference with an empty key between its markers, and the supplier
        // step adds nothing.
        TestDatabase db;
        MemoWithSearches m(db);
        whenShown(&m.memo, [&](QWidget *) {
            addReference(m, "btLief", "ok:0");
            addReference(m, "btOffert", "ok:0");
            m.memo.Button1->click();
        });
        QString memo;
        m.memo.GetMemo(memo);
        QCOMPARE(memo, QString("OF____"));
    }

    // ok selects whether Button1 or the close box ends the dialog. Only Button1 is expected to
    // keep the typed text.
    void closingWithoutOk_data()
    {
        QTest::addColumn<QString>("memoIn");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("memoOut");
        QTest::newRow("ok without typing an empty text") << "" << true << "";
        QTest::newRow("ok after typing") << "alt" << true << "altneu";
        QTest::newRow("close box after typing") << "alt" << false << "alt";
    }
    void closingWithoutOk()
    {
        QFETCH(QString, memoIn);
        QFETCH(bool, ok);
        QFETCH(QString, memoOut);
        TestDatabase db;
        MemoWithSearches m(db);
        whenShown(&m.memo, [&](QWidget *) {
            // Typing is skipped for the empty row, so that row checks that OK on untouched empty
            // text returns an empty string.
            if (!memoIn.isEmpty()) {
                // The cursor is moved to the end so "neu" is appended, turning "alt" into
                // "altneu".
                m.memo.Memo1->moveCursor(QTextCursor::End);
                QTest::keyClicks(m.memo.Memo1, "neu");
            }
            if (ok)
                m.memo.Button1->click();
            else
                m.memo.close();
        });
        QString memo = memoIn;
        m.memo.GetMemo(memo);
        QCOMPARE(memo, memoOut);
    }
};

QTEST_MAIN(TestMemo)
#include "tst_memo.moc"
