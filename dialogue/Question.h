#pragma once

// The questions of the dialogue, numbered as their prompts.
enum TQuestion : int {
    quPersonalnummer = 1,
    quArbeitsbeginn = 2,
    quTaetigkeit = 3,
    quAuftrag = 4,
    quAuftragEndeStunden = 5,
    quAuftragEndeMinuten = 6,
    quAbschluss = 7,
    quWeitererAuftrag = 8,
    quSicherWeiterarbeiten = 9,
    quArbBegStunden = 10,
    quArbBegMinuten = 11,
    quPausenMinuten = 12,
    quTatEndeStunden = 13,
    quTatEndeMinuten = 14,
    quOffert = 15,
    quWeiteresOffert = 16,
};
