#include <QtGlobal>

// A library with thread-local storage of its own, which the test loads with QLibrary as the
// program loads its windows: each thread that reaches the slot gets a block allocated for it.
extern "C" Q_DECL_EXPORT void** zarmotThreadLocalSlot()
{
    thread_local void* slot = nullptr;
    return &slot;
}
