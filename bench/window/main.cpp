// zmk4-bench-window: what the start-up of a terminal cannot go below, a bare Qt window that
// attaches to the database, runs one select and detaches when it is first shown, then says
// "shown" on standard output. The benchmark times it from the start of the process.

#include "data/FbAttachment.h"
#include "data/FbStatement.h"
#include "data/FbTransaction.h"

#include <QApplication>
#include <QLabel>

#include <cstdio>

namespace {

class TBareWindow : public QLabel
{
public:
    explicit TBareWindow(QString database) : m_database(std::move(database)) {}

protected:
    void showEvent(QShowEvent *event) override
    {
        QLabel::showEvent(event);
        if (m_shown)
            return;
        m_shown = true;
        TFbAttachParams params;
        params.database = m_database;
        params.userName = QStringLiteral("SYSDBA");
        TFbAttachment attachment;
        attachment.attach(params);
        {
            TFbTransaction read(attachment, TDbTransactionKind::Read, 0);
            const auto statement = attachment.statement(QStringLiteral("select ID, PFAD from PFADE"), &read);
            statement->execute(read, {});
            QVariantList row;
            while (statement->fetch(row))
                setText(row.value(1).toString());
            read.commit();
        }
        attachment.detach();
        std::printf("shown\n");
        std::fflush(stdout);
    }

private:
    QString m_database;
    bool m_shown = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zmk4-bench-window DATABASE\n");
        return 2;
    }
    TBareWindow window(QString::fromLocal8Bit(argv[1]));
    window.resize(1024, 768);
    window.show();
    return QApplication::exec();
}
