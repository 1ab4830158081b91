/*
 * Runs a single acknowledgement wait on one entry of the global link table.
 */
#include "link_fixture.h"

#include "moduledb/tables/globals.h"

int WaitOnOfflineLink(int link, int id) {
    return G_ZOLNet[link].Check_Return(1, id, 10);
}
