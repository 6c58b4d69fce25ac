#pragma once

class TCheckReport;
class TDbConnection;

// The indexes the terminal's reads need to stay fast on a database of many years: present and
// active, whatever the business suite named them. One line for each.
void checkIndexes(TDbConnection &connection, TCheckReport &report);
