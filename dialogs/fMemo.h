#pragma once

#include <QDialog>
#include <QString>

class IKeySearch;
class QPlainTextEdit;
class QPushButton;

// The free-text dialog for the remark of a booking. Besides typing, four buttons look up a
// customer, supplier, employee or offer and add a reference line such as KD__K1024__.
class TFrmMemo : public QDialog
{
    Q_OBJECT

public:
    // The searches are handed in and must outlive the dialog.
    TFrmMemo(IKeySearch &kunde, IKeySearch &lieferant, IKeySearch &mitarbeiter, IKeySearch &offert,
             QWidget *parent = nullptr);

    // Shows Memo for editing; after OK, Memo holds the edited text (lines joined by CR LF, as
    // the suite stores remarks), empty when it holds nothing but blanks and line breaks;
    // otherwise it is left as it was.
    void GetMemo(QString &Memo);

    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *btKunde = nullptr;
    QPushButton *btLief = nullptr;
    QPushButton *btMit = nullptr;
    QPushButton *btOffert = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void btKundeClick();
    void btLiefClick();
    void btMitClick();
    void btOffertClick();
    void AddReference(IKeySearch &search, const QString &kind);
    void RefuseUnstorable(int position, int added);

    IKeySearch &m_kunde;
    IKeySearch &m_lieferant;
    IKeySearch &m_mitarbeiter;
    IKeySearch &m_offert;
};
