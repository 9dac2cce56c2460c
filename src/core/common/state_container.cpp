/*
 * Makes the process-wide container on first use, as a function-local static.
 */
#include "core/common/state_container.h"

StateContainer& StateContainer::instance()
{
    static StateContainer container;
    return container;
}
