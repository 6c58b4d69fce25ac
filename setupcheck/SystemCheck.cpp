/*
 * Checks two things the terminal's window depends on: that the German UTF-8 locale can be loaded
 * and that the Liberation Sans font family is installed. Each check writes one line, either ok or
 * failed with a command that installs the missing part.
 */
#include "setupcheck/SystemCheck.h"

#include "setupcheck/CheckReport.h"

#include <QFontDatabase>

#include <clocale>
#include <locale.h>

void checkLocale(TCheckReport &report)
{
    const QString subject = QStringLiteral("Gebietsschema");
    // newlocale only tests whether the locale can be loaded and leaves the process's own locale
    // unchanged. The handle it returns is freed right away.
    const locale_t german = ::newlocale(LC_ALL_MASK, "de_DE.UTF-8", locale_t(nullptr));
    if (german == locale_t(nullptr)) {
        report.failed(subject, QStringLiteral("de_DE.UTF-8 fehlt: Datum, Uhrzeit und Stunden erschienen nicht deutsch."),
                      QStringLiteral("Als root: /usr/lib/zmk4/ensure-locale (oder dpkg-reconfigure locales)."));
        return;
    }
    ::freelocale(german);
    report.ok(subject, QStringLiteral("de_DE.UTF-8 vorhanden."));
}

void checkFonts(TCheckReport &report)
{
    const QString subject = QStringLiteral("Schrift");
    const QString family = QStringLiteral("Liberation Sans");
    // Asks Qt's font database, which needs the GUI application object to exist.
    if (QFontDatabase::hasFamily(family))
        report.ok(subject, family + QStringLiteral(" vorhanden."));
    else
        report.failed(subject, family + QStringLiteral(" fehlt: die Texte passten nicht in ihre Felder."),
                      QStringLiteral("apt-get install fonts-liberation"));
}
