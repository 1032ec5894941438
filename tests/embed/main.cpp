// Links against the program's library as another project would: the callback table
// and the shared state must be reachable from outside.
#include "app/callback_table.h"
#include "state/shared_state.h"

int main() {
    RegisterProgramCallbacks();
    return NPoints == 1000 && DataStep == 8192 ? 0 : 1;
}
