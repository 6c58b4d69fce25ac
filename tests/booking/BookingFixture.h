#pragma once

#include "booking/RecordingView.h"
#include "common/DateTime.h"
#include "support/TestDatabase.h"

#include <QString>
#include <QStringList>

// Arranging master data for booking tests and reading back what was booked.
namespace BookingFixture {

// Monday, 2 March 2026: the booking date of the tests (weekday 1 in the shift table).
TDateTime montag();

// A moment on the booking Monday (day 0) or a later day, from "hh:mm" or "hh:mm:ss".
TDateTime at(int day, const char *time);

// What the recording operations showed, instead of the dialogue's windows.
class RecordingView : public TRecordingView
{
public:
    void ShowMessage(const QString &text) override { messages << text; }
    void ShowUnsettled(const QString &text) override { messages << text; }
    void ShowThankYou() override { ++thankYous; }
    void ShowMessageBox(const QString &text) override { boxes << text; }

    QStringList messages;
    QStringList boxes;
    int thankYous = 0;
};

struct Window
{
    double von = 0;
    double bis = 0;
    bool bezahlt = false;
};

void addEmployee(TestDatabase &db, const QString &miNumm);
void addPlan(TestDatabase &db, const QString &miNumm, TDateTime from, const QString &schicht);
void addShift(TestDatabase &db, const QString &schicht, int tag, double von, double bis, double ueVor,
              double ueNach, const QString &ueKennz, const QList<Window> &windows);
void addActivity(TestDatabase &db, const QString &taNumm, const QString &art, bool montage = false,
                 const QString &wegZulage = QStringLiteral("..."));
void addAllowance(TestDatabase &db, const QString &kennz, const QString &einheit);
void addOrder(TestDatabase &db, const QString &ofNumm, const QString &aNumm, const QString &montZulage);
void addBooking(TestDatabase &db, const QString &miNumm, TDateTime datum, double von, double bis,
                const QString &bemer = QString());
void setSetting(TestDatabase &db, const QString &name, const QString &wert);
// Makes every insert into the table fail from the given condition on, with the text "Testfehler".
void failInsertsWhen(TestDatabase &db, const QString &table, const QString &condition);

// The booking rows, by start: "von-bis p<unpaid> pb<paid> ue:<code> zl:<code>/<qty> of:<offer> bem:<remark>",
// hours to six decimals, NULL as "-".
QStringList bookings(TestDatabase &db);

} // namespace BookingFixture
