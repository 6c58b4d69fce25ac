#pragma once

#include "common/DateTime.h"

#include <QString>

class TDbConnection;

// What the session needs of a front-end beside the dialogue's view: the clock, the end of the
// program, and the windows that work on the database connection.
class ISessionView
{
public:
    virtual ~ISessionView() = default;

    virtual void SetCaption(const QString &text) = 0;
    virtual void ShowClock(TDateTime moment) = 0;
    // The countdown to the power-off or the close time; empty hides it.
    virtual void ShowCountdown(const QString &text) = 0;
    virtual void ShowConnected(bool connected) = 0;
    // The lasting banner of the terminal working without the server, or of its saved entries
    // still to be booked; empty hides it.
    virtual void ShowBanner(const QString &text) = 0;

    // The search and free-text dialogs read on the connection: made with it, released before it.
    virtual void CreateConnectionDialogs(TDbConnection &connection) = 0;
    virtual void ReleaseConnectionDialogs() = 0;

    // Whether the terminal is on the screen: the clock's decisions act only then.
    virtual bool IsShown() const = 0;
    virtual void StopClock() = 0;
    // Sends a handling back from the modal dialog it waits in.
    virtual void SendBackModalDialog() = 0;
    // Ends the program now, or after a second in which the terminal shows it is going.
    virtual void CloseProgram() = 0;
    virtual void CloseProgramSoon() = 0;
};
