// Opening, identifying, re-checking and releasing the one module, through the wrapper.
#pragma once

int InitQarn();      // 0: a module named "Qarn" is open; 1 on any failure
int CloseQarn();     // always 0
int TestLinkQarn();  // 0 while the open module still answers as "Qarn"
