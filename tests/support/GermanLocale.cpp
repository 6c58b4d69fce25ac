#include <QByteArray>
#include <QtGlobal>

namespace {

// The window and the dialogue show dates, times and numbers as the terminal does, in German.
// Set before the application object exists, or the system locale is already fixed.
void pinGermanLocale()
{
    qputenv("LC_ALL", "de_DE.UTF-8");
}
Q_CONSTRUCTOR_FUNCTION(pinGermanLocale)

} // namespace
