/*
 * Hands the heap's free memory back to the system, where glibc provides malloc_trim.
 */
#include "platform/core/FreedMemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace korvel {

void giveBackFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace korvel
