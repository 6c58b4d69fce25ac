#pragma once

#include <QPointer>

class TDbConnection;

// One step of the terminal: what answers one input, click or start-up. Every client call on the
// connection while the step lasts shares one bound, the connection's answerTimeout() from the
// start of the outermost step, however many calls the step makes and however slow the link;
// when it has run out, the call is aborted as a lost connection. Steps nest: an inner one lives
// within the outer one's bound. A wait for the user (TDbReadPause) ends the bound, and a fresh
// one begins after it. The first call of a step that finds the link broken, as after a restart
// of the server, connects afresh and goes again.
class TDbStep
{
public:
    explicit TDbStep(TDbConnection &connection);
    ~TDbStep();
    TDbStep(const TDbStep &) = delete;
    TDbStep &operator=(const TDbStep &) = delete;

private:
    // The connection may go during the step: an end of the program releases the data module.
    QPointer<TDbConnection> m_connection;
};
