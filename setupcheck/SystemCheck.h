#pragma once

class TCheckReport;

// What the terminal's window needs of this PC: the German locale it shows dates, times and
// hours in, and the font its layout is measured for. Needs the GUI application object.
void checkLocale(TCheckReport &report);
void checkFonts(TCheckReport &report);
