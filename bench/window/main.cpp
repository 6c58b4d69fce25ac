// zmk4-bench-window: what the start-up of a terminal cannot go below, a bare Qt window that
// attaches to the database, runs one select and detaches when it is first shown, then says
// "shown" on standard output. The benchmark times it from the start of the process.

#include "bench/FloorClient.h"

#include <QApplication>
#include <QLabel>

#include <cstdio>

namespace {

class TBareWindow : public QLabel
{
public:
    explicit TBareWindow(TFloorParams params) : m_params(std::move(params)) {}

protected:
    void showEvent(QShowEvent *event) override
    {
        QLabel::showEvent(event);
        if (m_shown)
            return;
        m_shown = true;
        TFloorClient client;
        client.attach(m_params);
        {
            TFloorClient::TTransaction read(client, TFloorClient::TKind::Read);
            TFloorClient::TStatement &statement = client.statement(QStringLiteral("select ID, PFAD from PFADE"), read);
            statement.execute(read, {});
            QVariantList row;
            while (statement.fetch(row))
                setText(row.value(1).toString());
            read.commit();
        }
        client.detach();
        std::printf("shown\n");
        std::fflush(stdout);
    }

private:
    TFloorParams m_params;
    bool m_shown = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: zmk4-bench-window DATABASE [HOST PORT USER], the password in ISC_PASSWORD\n");
        return 2;
    }
    TFloorParams params;
    params.database = QString::fromLocal8Bit(argv[1]);
    if (argc == 5) {
        params.host = QString::fromLocal8Bit(argv[2]);
        params.port = QString::fromLocal8Bit(argv[3]).toInt();
        params.user = QString::fromLocal8Bit(argv[4]);
        params.password = qEnvironmentVariable("ISC_PASSWORD");
    }
    TBareWindow window(params);
    window.resize(1024, 768);
    window.show();
    return QApplication::exec();
}
