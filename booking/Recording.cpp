#include "booking/Recording.h"

#include "booking/Hours.h"
#include "booking/NightFrame.h"
#include "booking/PeriodSplit.h"
#include "booking/RecordingView.h"
#include "booking/RecordingViewQueue.h"
#include "booking/Zeiterfassung.h"
#include "common/Clock.h"
#include "common/Log.h"
#include "booking/DM.h"
#include "data/DbErrors.h"
#include "data/DbTransaction.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <cmath>

const QString TRecorder::kSchreibfehler =
    QStringLiteral("Es konnte nicht in die Mitarbeiterdatei geschreiben werden!");
const QString TRecorder::kUngewiss = QStringLiteral(
    "Keine Verbindung zur Datenbank. Ob Ihre Buchung gespeichert wurde, wird bei der nächsten Eingabe geprüft.");
const QString TRecorder::kAnderesTerminal =
    QStringLiteral("Sie wurden inzwischen an einem anderen Terminal erfasst. Bitte melden Sie sich neu an.");
const QString TRecorder::kOffenesKommen =
    QStringLiteral("Für heute ist bereits ein Kommen ohne Gehen erfasst. Bitte wenden Sie sich an das Büro.");
const QString TRecorder::kGleichzeitig =
    QStringLiteral("Ein anderes Terminal bucht gerade dieselben Daten. Bitte noch einmal versuchen.");

namespace {
// The overtime code of every row of a night shift.
const QString kNachtKennz = QStringLiteral("200");

const QString kNichtBuchbar = QStringLiteral("Die Zeit von %1 bis %2 kann nicht gebucht werden.\r\n"
                                             "Bitte lassen Sie die Zeiterfassung kontrollieren.");

QString dayAndTime(TDateTime moment)
{
    return DateTime::toQDateTime(moment).toString(QStringLiteral("dd.MM. hh:mm"));
}

// Whole minutes of a span of hours. The span is a difference of hundredths of an hour, whose
// binary error may fall just below a whole minute (0.35 h is 20.999... min).
int truncatedMinutes(double hours)
{
    return static_cast<int>(std::trunc(hours * 60 + 1e-6));
}
} // namespace

TRecorder::TRecorder(TDM &dm, TRecordingFields &fields, TRecordingView &view)
    : m_dm(dm), m_f(fields), m_view(&view)
{
}

QList<double> TRecorder::OpenHours() const
{
    // The period is divided in proportion to the hours still open per order and activity.
    QList<double> offen;
    for (const TAuftrag &a : m_f.auf) {
        double s = 0;
        if (m_dm.tbAufsstd.findKey({a.OfNumm, m_f.tat})) {
            s = m_dm.tbAufsstd.field(QStringLiteral("ASSOLLSTD")).asFloat()
                - m_dm.tbAufsstd.field(QStringLiteral("ASISTSTD")).asFloat();
            if (s < 0)
                s = 0;
        }
        offen << s;
    }
    return offen;
}

void TRecorder::AddActualHours(const QString &ofNumm, double stunden)
{
    TDbQuery &add = m_dm.sqlAddIstStd;
    add.setParam(QStringLiteral("STUNDEN"), stunden);
    add.setParam(QStringLiteral("ASOFNUMM"), ofNumm);
    add.setParam(QStringLiteral("ASRMTAT"), m_f.tat);
    // The key comes back when the row was there: it tells in the update's own round trip what
    // a count of the changed rows would cost one more for.
    add.open();
    const bool added = !add.field(QStringLiteral("ASOFNUMM")).isNull();
    add.close();
    if (added)
        return;
    TDbTable &t = m_dm.tbAufsstd;
    m_dm.tbTat.findKey({m_f.tat});
    const QString koNumm = m_dm.tbTat.field(QStringLiteral("TAKONUMM")).asString();
    t.append();
    t.setField(QStringLiteral("ASOFNUMM"), ofNumm);
    t.setField(QStringLiteral("ASRMTAT"), m_f.tat);
    t.setField(QStringLiteral("ASKONUMM"), koNumm);
    t.setField(QStringLiteral("ASSOLLSTD"), 0.0);
    t.setField(QStringLiteral("ASISTSTD"), stunden);
    t.post();
}

void TRecorder::ShowInsertResult(int result, const QString &exceptionText)
{
    switch (result) {
    case TZeiterfassung::KeinDienstplan:
        m_view->ShowMessage(QStringLiteral("Ihr Dienstplan existiert nicht !"));
        break;
    case TZeiterfassung::KeineSchicht:
        m_view->ShowMessage(QStringLiteral("Die Schicht existiert nicht !"));
        break;
    case TZeiterfassung::Ueberschneidung:
        m_view->ShowMessage(QStringLiteral("Für diese Zeit existieren bereits Zeiterfassungseinträge !"));
        break;
    case TZeiterfassung::ErsetzteBuchungFehlt:
        m_view->ShowMessage(QStringLiteral("Zeiterfa - Edit - Fehler! "));
        break;
    case TZeiterfassung::Fehler:
        m_view->ShowMessage(QStringLiteral("Zeiterfa - Exception ! ") + exceptionText);
        break;
    default:
        break;
    }
}

bool TRecorder::BookWorkPeriod(bool ArbEnde, bool bKeinePause, TDateTime tatStart, TDateTime arbStart)
{
    TZeiterfassung ze(m_dm.IBCConnection);
    // Every piece is booked on the date of the work start, also after midnight.
    ze.setMitarbeiter(m_f.mit);
    ze.setDatum(DateTime::datePart(arbStart));

    // A night shift is booked in its frame, so the times are rounded against the shift there.
    double A = NightFrame::hours(tatStart, m_f.nacht);
    double E = NightFrame::hours(m_f.ScanZeit, m_f.nacht);
    // Only the first activity of the day has a work start to round.
    const bool arbBeginn = tatStart == arbStart;
    ze.Runden(A, E, arbBeginn, ArbEnde);
    A = DateTime::roundHundredths(A);
    E = DateTime::roundHundredths(E);

    if (A >= E) {
        // A period that the rounding took away has nothing to book. Any other cannot be laid
        // within one day of the frame: confirming it would lose the time the employee worked.
        const double stunden = (m_f.ScanZeit - tatStart) * 24;
        if (stunden >= 0 && stunden <= ze.RundungsSpielraum(arbBeginn, ArbEnde))
            return true;
        m_view->ShowMessage(kNichtBuchbar.arg(dayAndTime(tatStart), dayAndTime(m_f.ScanZeit)));
        return false;
    }

    bool alleGebucht = true;
    const qsizetype n = m_f.auf.size();
    const QList<double> enden = PeriodSplit::partEnds(A, E, n >= 2 ? OpenHours() : QList<double>());
    // An entered break was taken once in the whole period: longer than the period it is cut
    // to it, and the cut value stands for the information panel.
    if (m_f.PausenDauer != -1 && m_f.PausenDauer > (E - A) * 60)
        m_f.PausenDauer = truncatedMinutes(E - A);
    // A break worked through is one window of the period, whichever part it falls in.
    const int durchgearbeitet = bKeinePause ? ze.DurchgearbeitetesFenster(A, E) : -1;
    double von = A;
    for (qsizetype i = 0; i < enden.size(); ++i) {
        const QString ofNumm = n > 0 ? m_f.auf.at(i).OfNumm : QString();
        const double bis = enden.at(i);

        double p = 0;
        double pb = 0;
        if (m_f.PausenDauer == -1) {
            ze.CalcSumPausenOhne(von, bis, p, pb, durchgearbeitet);
        } else {
            // Spread over the parts like the period itself, so that no order is booked with
            // the whole break and each keeps its share of the net hours.
            p = PeriodSplit::breakOfPart(m_f.PausenDauer / 60.0, A, E, von, bis);
        }

        QString zl;
        double zm = 0;
        ze.Zulagencheck(m_f.tat, ofNumm, QString(), bis - von - p - pb, zl, zm);
        const int r = ze.Insert({.TaNumm = m_f.tat,
                                 .OfNumm = ofNumm,
                                 .Anf = von,
                                 .Ende = bis,
                                 .GesPau = p,
                                 .GesPauBez = pb,
                                 .UeStdKz = m_f.nacht ? kNachtKennz : QString(),
                                 .ZuKz = zl,
                                 .ZuMe = zm,
                                 .memo = m_f.ZeiterfaMemo,
                                 .OptionExtraWegzulage = true});
        ShowInsertResult(r, ze.GetLastExceptionMessage());
        alleGebucht = alleGebucht && r == TZeiterfassung::Gebucht;
        if (!ofNumm.isEmpty() && r == TZeiterfassung::Gebucht)
            AddActualHours(ofNumm, bis - von);
        von = bis;
    }

    return alleGebucht;
}

std::optional<double> TRecorder::GetShiftEnd()
{
    double ende = 0;
    QString missing;
    if (!Run([&] { ende = ShiftEnd(missing); }))
        return std::nullopt;
    if (!missing.isEmpty())
        m_view->ShowMessageBox(missing);
    return ende;
}

double TRecorder::ShiftEnd(QString &missing)
{
    return m_f.nacht ? NightShiftEnd(missing) : DayShiftEnd(missing);
}

double TRecorder::DayShiftEnd(QString &missing)
{
    m_dm.qryGetSchicht.setParam(QStringLiteral("MINUMM"), m_f.mit);
    m_dm.qryGetSchicht.open();
    const QString schicht = m_dm.qryGetSchicht.eof() ? QString()
                                                     : m_dm.qryGetSchicht.field(QStringLiteral("DPSCHICHT")).asString();
    m_dm.qryGetSchicht.close();

    const int tag = DateTime::dayOfWeek(Clock::Date());
    m_dm.qrySchicht.close();
    m_dm.qrySchicht.setParam(QStringLiteral("SCHICHT"), schicht);
    m_dm.qrySchicht.setParam(QStringLiteral("TAG"), tag);
    m_dm.qrySchicht.open();
    double ende = 0;
    const bool gefunden = !m_dm.qrySchicht.eof();
    if (gefunden)
        ende = m_dm.qrySchicht.field(QStringLiteral("SCBIS")).asFloat();
    m_dm.qrySchicht.close();
    if (!gefunden)
        missing = QStringLiteral("Es existieren keine Schichtzeiten zu Schicht:%1 Tag:%2").arg(schicht).arg(tag);
    return ende;
}

double TRecorder::NightShiftEnd(QString &missing)
{
    // The night is worked under the shift of the date on which it began, the one it is booked
    // with, also after midnight into a day for which the plan names another shift or none.
    m_dm.tbMitarbei.findKey({m_f.mit});
    const int datum = DateTime::datePart(m_dm.tbMitarbei.field(QStringLiteral("MIARBSTART")).asDateTime());
    TZeiterfassung ze(m_dm.IBCConnection);
    ze.setMitarbeiter(m_f.mit);
    ze.setDatum(datum);
    if (ze.Error() == 0)
        return ze.Schichtdefinition().bis;
    missing = QStringLiteral("Es existieren keine Schichtzeiten zu Schicht:%1 Tag:%2")
                  .arg(ze.Schicht())
                  .arg(DateTime::dayOfWeek(datum));
    return 0;
}

bool TRecorder::Run(const std::function<void()> &operation)
{
    try {
        m_dm.IBCConnection.open();
        operation();
        return true;
    } catch (const EDbCommitUnknown &) {
        m_view->ShowUnsettled(kUngewiss);
        return false;
    } catch (const EDbError &e) {
        m_view->ShowMessage(e.message());
        return false;
    }
}

TRecorder::TReportResult TRecorder::WriteAtOnce(const std::function<TReportResult()> &write)
{
    TReportResult result = WriteFailed;
    Run([&] { result = WriteRetried(write); });
    return result;
}

TRecorder::TReportResult TRecorder::WriteRetried(const std::function<TReportResult()> &write)
{
    // All attempts share one lock timeout, so that the employee's answer never waits longer.
    const int lockTimeout = m_dm.IBCConnection.lockTimeout();
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 1;; ++attempt) {
        try {
            const int left = std::max(1, lockTimeout - int(waited.elapsed() / 1000));
            TDbTransaction transaction(m_dm.IBCConnection, left);
            const TReportResult result = WriteTogether(write);
            // The booking engine reports its errors as results; a broken link among them has
            // dropped the connection.
            if (!m_dm.IBCConnection.isConnected())
                throw EDbConnectionLost(TDbConnection::kKeineVerbindung);
            if (result == Booked)
                transaction.commit();
            return result;
        } catch (const EDbCommitUnknown &) {
            if (m_change)
                m_unsettled = TUnsettledBooking{m_f.mit, m_change->first, m_change->second};
            throw;
        } catch (const EDbConflict &e) {
            // The other terminal has finished by now: a fresh transaction sees what it wrote.
            if (attempt == kAttempts || waited.elapsed() >= lockTimeout * 1000) {
                zmkLog(QStringLiteral("Personalnummer %1: %2").arg(m_f.mit, e.message()));
                m_view->ShowMessage(kGleichzeitig);
                return WriteFailed;
            }
            // A short random moment apart, two terminals that clashed do not clash again.
            QThread::msleep(QRandomGenerator::global()->bounded(5, 50));
        }
    }
}

TRecorder::TReportResult TRecorder::WriteTogether(const std::function<TReportResult()> &write)
{
    TRecordingViewQueue queued;
    TRecordingView *const view = std::exchange(m_view, &queued);
    const auto show = qScopeGuard([&] {
        m_view = view;
        queued.showIn(*view);
    });
    TReportResult result = WriteFailed;
    m_dm.IBCConnection.together([&] { result = write(); }, TFbCallKind::MayWaitForLock);
    return result;
}

bool TRecorder::WriteStateAtOnce(const std::function<void()> &write)
{
    return WriteAtOnce([&] { return WriteState(write); }) == Booked;
}

TRecorder::TReportResult TRecorder::WriteState(const std::function<void()> &write)
{
    try {
        write();
        return Booked;
    } catch (const EDbTransactionEnded &) {
        throw;
    } catch (const std::exception &) {
        m_view->ShowMessage(kSchreibfehler);
        return WriteFailed;
    }
}

namespace {
// Whether an activity start read from the employee's row is `expected` (-1: none). Both come
// from the same column; a millisecond is far below any change.
bool isActivityStart(const TDbField &tatStart, TDateTime expected)
{
    if (tatStart.isNull())
        return expected == -1.0;
    return expected != -1.0 && std::abs(tatStart.asDateTime() - expected) < 1.0 / 86400000;
}
} // namespace

std::optional<bool> TRecorder::Landed(TDM &dm, const TUnsettledBooking &booking)
{
    // A read-write transaction reads the latest committed version of the row and waits for one
    // still being written: the booking's own transaction, while the server has not yet taken or
    // dropped its commit. A plain read would see the row as before and call it not stored.
    TDbTransaction wait(dm.IBCConnection);
    TDbQuery query(dm.IBCConnection, {QStringLiteral("select MITATSTART from MITARBEI where MINUMM = :MINUMM")});
    query.setParam(QStringLiteral("MINUMM"), booking.mit);
    try {
        query.open();
    } catch (const EDbLocked &) {
        return std::nullopt;
    }
    return !query.eof() && isActivityStart(query.field(QStringLiteral("MITATSTART")), booking.after);
}

bool TRecorder::LockEmployee(TDateTime MiTatStart)
{
    TDbQuery &lock = m_dm.qryLockMitarbei;
    lock.setParam(QStringLiteral("MINUMM"), m_f.mit);
    lock.open();
    const bool found = !lock.eof();
    const TDbField tatStart = lock.field(QStringLiteral("MITATSTART"));
    lock.close();
    return found && isActivityStart(tatStart, MiTatStart);
}

TRecorder::TReportResult TRecorder::Report(bool ArbEnde, bool bKeinePause,
                                          const std::function<bool(double shiftEnd)> &asksFirst)
{
    const int pausenDauer = m_f.PausenDauer;
    m_change.emplace(m_f.MiTatStart, ArbEnde ? -1.0 : m_f.ScanZeit);
    // Shown once the transaction has ended: no transaction stays open while a window waits.
    QString missingShift;
    const TReportResult result = WriteAtOnce([&] {
        // The shift's end is read in the booking's transaction rather than in one of its own.
        if (asksFirst) {
            missingShift.clear();
            if (asksFirst(ShiftEnd(missingShift)))
                return AskFirst;
            if (m_journal)
                std::exchange(m_journal, {})();
        }
        // A repeated attempt starts from the entered break, not from one cut by the first.
        m_f.PausenDauer = pausenDauer;
        if (!LockEmployee(m_f.MiTatStart)) {
            m_view->ShowMessage(kAnderesTerminal);
            return Refused;
        }
        m_dm.tbMitarbei.findKey({m_f.mit});
        const TDateTime arbStart = m_dm.tbMitarbei.field(QStringLiteral("MIARBSTART")).asDateTime();
        const TDateTime tatStart = m_dm.tbMitarbei.field(QStringLiteral("MITATSTART")).asDateTime();
        if (!BookWorkPeriod(ArbEnde, bKeinePause, tatStart, arbStart))
            return Refused;
        return WriteState([&] {
            if (ArbEnde)
                WriteClockOut(m_f.ScanZeit, arbStart);
            else
                WriteNextActivity(m_f.ScanZeit);
        });
    });
    m_askedFirst = result == AskFirst;
    if (!missingShift.isEmpty())
        m_view->ShowMessageBox(missingShift);
    if (result == Booked)
        m_view->ShowThankYou();
    return result;
}

bool TRecorder::ClearEmployeeStart()
{
    return WriteStateAtOnce([&] {
        m_dm.sqlWriteMitArb.setParam(QStringLiteral("MINUMM"), m_f.mit);
        m_dm.sqlWriteMitArb.setParamNull(QStringLiteral("MITATSTART"));
        m_dm.sqlWriteMitArb.setParamNull(QStringLiteral("MIARBSTART"));
        m_dm.sqlWriteMitArb.execute();
    });
}

bool TRecorder::ClockIn(bool manuell, TDateTime at)
{
    m_change.emplace(-1.0, at);
    const TReportResult result = WriteAtOnce([&] {
        if (!LockEmployee(-1.0)) {
            m_view->ShowMessage(kAnderesTerminal);
            return Refused;
        }
        // An arrival that another program recorded, or is recording, would be a second one.
        if (HasOpenArrival(at)) {
            m_view->ShowMessage(kOffenesKommen);
            return Refused;
        }
        return WriteState([&] {
            m_dm.sqlWriteMitArb.setParam(QStringLiteral("MINUMM"), m_f.mit);
            m_dm.sqlWriteMitArb.setParamDateTime(QStringLiteral("MITATSTART"), at);
            m_dm.sqlWriteMitArb.setParamDateTime(QStringLiteral("MIARBSTART"), at);
            m_dm.sqlWriteMitArb.execute();

            m_dm.sqlInsKommt.setParam(QStringLiteral("MZMINUMM"), m_f.mit);
            m_dm.sqlInsKommt.setParamDate(QStringLiteral("MZDATUM"), at);
            m_dm.sqlInsKommt.setParamTime(QStringLiteral("MZKOMMT"), at);
            if (manuell)
                m_dm.sqlInsKommt.setParam(QStringLiteral("MZKENNZ"), QStringLiteral("A"));
            else
                m_dm.sqlInsKommt.setParamNull(QStringLiteral("MZKENNZ"));
            m_dm.sqlInsKommt.execute();
        });
    });
    if (result == Booked)
        m_view->ShowThankYou();
    return result == Booked;
}

void TRecorder::WriteClockOut(TDateTime at, TDateTime arbStart)
{
    m_dm.sqlWriteMitArb.setParam(QStringLiteral("MINUMM"), m_f.mit);
    m_dm.sqlWriteMitArb.setParamNull(QStringLiteral("MITATSTART"));
    m_dm.sqlWriteMitArb.setParamNull(QStringLiteral("MIARBSTART"));
    m_dm.sqlWriteMitArb.execute();

    // The departure closes the open row of the arrival, which is dated on the day the work
    // started: after a night that is the day before. Its time of day is stored as it is, so a
    // departure earlier in the day than the arrival lies on the following day.
    m_dm.sqlWriteGeht.setParam(QStringLiteral("MZMINUMM"), m_f.mit);
    m_dm.sqlWriteGeht.setParamDate(QStringLiteral("MZDATUM"), arbStart);
    m_dm.sqlWriteGeht.setParamTime(QStringLiteral("MZGEHT"), at);
    m_dm.sqlWriteGeht.execute();
}

bool TRecorder::HasOpenArrival(TDateTime at)
{
    TDbQuery &open = m_dm.qryOffenesKommen;
    open.setParam(QStringLiteral("MZMINUMM"), m_f.mit);
    open.setParamDate(QStringLiteral("MZDATUM"), at);
    open.open();
    const bool found = open.field(QStringLiteral("ANZAHL")).asInteger() > 0;
    open.close();
    return found;
}

void TRecorder::WriteNextActivity(TDateTime at)
{
    m_dm.sqlWriteMitTat.setParam(QStringLiteral("MINUMM"), m_f.mit);
    m_dm.sqlWriteMitTat.setParamDateTime(QStringLiteral("MITATSTART"), at);
    m_dm.sqlWriteMitTat.execute();
}

bool TRecorder::ClearEmployeeMessage()
{
    return WriteStateAtOnce([&] {
        m_dm.sqlWriteMitText.setParam(QStringLiteral("MINUMM"), m_f.mit);
        m_dm.sqlWriteMitText.execute();
    });
}
