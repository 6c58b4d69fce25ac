#pragma once

// Whether the terminal runs in the kiosk session of its package, which sets ZMK4_KIOSK: there
// nobody is to move or close a window, so windows that close themselves go without a title bar.
bool inKioskSession();
