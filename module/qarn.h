// Opening, identifying, re-checking and releasing the one module, through the wrapper.
#pragma once

int InitQarn();      // 0: a module named "Qarn" is open; 1 on any failure
int CloseQarn();     // always 0
int TestLinkQarn();  // 0 while the open module still answers as "Qarn"
// For the reconnect button: an identified module that still answers is kept; else one is
// opened afresh, so that a module started after the program is found. 0 when a module
// named "Qarn" is open; after 1, ModuleName holds the name of a module of another name
// that was found (empty when none was).
int ReopenQarn();
